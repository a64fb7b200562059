/*
 * Takes downloads from one web view along two routes, those WebKit runs itself and content the
 * page hands over in pieces, and saves both through a reserved temporary file that gets its final
 * name only when complete. Both routes ask the same user action gate, which allows, refuses or
 * calls for a prompt. A WebKit download carries its own record and moves on by signals: started,
 * destination, then failed or finished. Handed transfers live in a map in the shared state, keyed
 * by the number the page sends with each piece. Callbacks hold that state weakly and do nothing
 * more for the page or the gate once it is gone.
 */
#include "platform/gtk/downloads/downloads.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

#include <map>
#include <utility>

#include "core/download_names.hpp"
#include "core/download_source.hpp"
#include "core/log_text.hpp"
#include "core/notification_request.hpp"
#include "platform/gtk/notifications/desktop_notifications.hpp"
#include "platform/gtk/downloads/download_folder.hpp"
#include "platform/gtk/downloads/download_prompt.hpp"
#include "platform/gtk/downloads/handed_downloads.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/opener/url_launcher.hpp"

namespace helmark::gtk {

// The descriptor of a handed download's temporary file, closed with it. Not
// in the file's anonymous namespace: HandedTransfer below holds one.
struct CloseFile {
  // The int lives on the heap so that unique_ptr can own it. The deleter does not run for a null
  // pointer, so a descriptor that was reset or moved away is not closed twice.
  void operator()(int* fd) const {
    close(*fd);
    delete fd;
  }
};
using FileDescriptor = std::unique_ptr<int, CloseFile>;

namespace {

constexpr char kTransferKey[] = "helmark-download";
constexpr char kSavedTitle[] = "下载完成";
constexpr char kFailedTitle[] = "下载失败";
constexpr char kFolderProblem[] = "无法写入下载文件夹";
constexpr char kTooLarge[] = "文件过大";
constexpr char kInterrupted[] = "下载已中断";
// Handed-over content being written at once, at most.
constexpr std::size_t kOpenHanded = 4;
// A transfer that gets no piece for this long is given up (its page went away).
constexpr guint kHandedSilenceSeconds = 30;

std::string failureReason(const GError* error) {
  // Codes have meaning only within their domain, so the domain is compared first. A null error,
  // another domain or an unlisted code gets the general text at the end.
  if (error && error->domain == WEBKIT_DOWNLOAD_ERROR) {
    switch (error->code) {
      case WEBKIT_DOWNLOAD_ERROR_NETWORK:
        return "网络连接中断";
      case WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER:
        return "下载已取消";
      case WEBKIT_DOWNLOAD_ERROR_DESTINATION:
        return kFolderProblem;
    }
  }
  return "未知错误";
}

// All of `bytes` to `fd`; false with errno on a failure.
bool writeAll(int fd, const std::string& bytes) {
  // write may take only part of the data: of 10 bytes it may accept 6, and the next round sends
  // the remaining 4 from offset 6. A signal before anything was written just repeats the round.
  // Empty input succeeds without a write.
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The name to tell the agent before WebKit has suggested one.
std::string provisionalName(WebKitDownload* download) {
  // A download that fails early may have no response yet; the last path segment of its address
  // then serves, and with no address an empty string goes to safeDownloadName.
  WebKitURIResponse* response = webkit_download_get_response(download);
  const char* suggested = response ? webkit_uri_response_get_suggested_filename(response) : nullptr;
  if (suggested && *suggested) return safeDownloadName(suggested);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  g_autofree gchar* base = uri ? g_path_get_basename(uri) : nullptr;
  return safeDownloadName(base ? base : "");
}

}  // namespace

// The content of an accepted offer, written piece by piece to our reserved
// file.
struct HandedTransfer {
  std::string name;  // the safe name
  std::string folder;
  std::string temporary;
  FileDescriptor file;
  HandedPieces pieces;
  // What pieces.received() gave at the previous timer tick; an equal value at the next tick means
  // silence.
  std::uint64_t receivedAtLastLook = 0;
  // Zero means there is no timer to remove.
  guint watch = 0;  // the timer that gives a silent transfer up
};

struct Downloads::State {
  State(WebKitWebView* view, std::shared_ptr<UserActions> actions, std::string companyDomain,
        DesktopNotifications& notifications)
      : view(view),
        actions(std::move(actions)),
        companyDomain(std::move(companyDomain)),
        notifications(notifications) {}

  WebKitWebView* view;
  std::shared_ptr<UserActions> actions;
  std::string companyDomain;
  DesktopNotifications& notifications;
  // References to an entry stay valid while others are added or erased, and end when the entry
  // itself is erased.
  std::map<std::uint64_t, HandedTransfer> handed;  // accepted offers, by transfer number
  // Raised before use, so the first transfer is 1 and 0 stays free to mean "none".
  std::uint64_t lastTransfer = 0;
  std::unique_ptr<DownloadPrompt> handedPrompt;  // for an offer

  // Unfinished handed transfers end here: their timers stop and their partial files go. WebKit's
  // downloads are not in this map and clean up through their own signals.
  ~State() {
    for (auto& [number, transfer] : handed) {
      if (transfer.watch) g_source_remove(transfer.watch);
      g_unlink(transfer.temporary.c_str());
    }
  }

  void tell(const char* category, const std::string& title, const std::string& body,
            std::function<void()> onClick = {}) {
    notifications.showFromHost(title, body, category, std::move(onClick), [](CommandResult result) {
      if (!result) g_printerr("download notification not shown: %s\n", result.error().c_str());
    });
  }
};

namespace {

using Owner = std::weak_ptr<Downloads::State>;

// One download, owned by its WebKitDownload.
struct Transfer {
  // Weak, because a WebKitDownload can live longer than the Downloads object that saw it start.
  Owner owner;
  std::string address;
  std::string site;
  UserActionGate::Admission admission = UserActionGate::Admission::allowed;
  std::string name;  // the safe name, once suggested
  std::string folder;
  std::string temporary;  // our reserved file, once made
  std::unique_ptr<DownloadPrompt> prompt;
  bool asking = false;   // the gate counts this one as its open prompt
  // Also keeps onFailed from telling the agent about a cancellation that the host itself asked
  // for.
  bool stopped = false;  // cancelled by the host: refused, declined or no room
  bool failed = false;
};

Transfer* transferOf(WebKitDownload* download) {
  return static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), kTransferKey));
}

// A file saved in `folder` at `saved`: told, with a click that opens the folder.
void tellSaved(Downloads::State& state, const std::string& folder, const std::string& saved) {
  g_printerr("download saved: %s\n", saved.c_str());
  g_autofree gchar* shownName = g_path_get_basename(saved.c_str());
  // Null when the path cannot be turned into a URI; the click then gets an empty address.
  g_autofree gchar* folderUri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  const std::string folderAddress = folderUri ? folderUri : "";
  // The notification service outlives the downloads, and the click comes from it.
  state.tell(kTransferCompleteCategory, kSavedTitle, shownName, [folderAddress, notifications = &state.notifications] {
    const std::string token = notifications->takeActivationToken().value_or("");
    launchDefaultHandlerFor(folderAddress, token, [folderAddress](CommandResult result) {
      if (!result) g_printerr("cannot open %s: %s\n", folderAddress.c_str(), result.error().c_str());
    });
  });
}

void removeTemporary(Transfer& transfer) {
  // An empty path means nothing is reserved, so a second call does nothing, and onFinished takes
  // it as nothing to save.
  if (transfer.temporary.empty()) return;
  g_unlink(transfer.temporary.c_str());
  g_unlink((transfer.temporary + ".wkdownload").c_str());  // WebKit's own intermediate file
  transfer.temporary.clear();
}

void stop(WebKitDownload* download, Transfer& transfer, const std::string& why) {
  g_printerr("download refused (%s): %s\n", why.c_str(), textForLog(transfer.address).c_str());
  // Set before the cancel, since WebKit reports a cancelled download through "failed" and onFailed
  // must find the flag by then.
  transfer.stopped = true;
  webkit_download_cancel(download);
}

// Reserves the temporary file and lets WebKit write there.
void begin(WebKitDownload* download, Transfer& transfer, Downloads::State& state) {
  const Result<std::string> folder = downloadFolder();
  // A folder error is passed on as the result, so the one check below covers both steps.
  const Result<std::string> temporary = folder ? reserveTemporaryFile(*folder, transfer.name) : folder;
  if (!temporary) {
    g_printerr("download failed (%s): %s\n", transfer.name.c_str(), temporary.error().c_str());
    state.tell(kTransferErrorCategory, kFailedTitle, transfer.name + "：" + kFolderProblem);
    transfer.stopped = true;
    webkit_download_cancel(download);
    return;
  }
  transfer.folder = *folder;
  transfer.temporary = *temporary;
  g_autofree gchar* uri = g_filename_to_uri(transfer.temporary.c_str(), nullptr, nullptr);
  // The file is ours (made exclusively just now), so WebKit may replace it.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
}

// Runs once WebKit has a name to suggest. TRUE ends the handling of the signal even when no
// destination is set yet: in the ask case the answer to the prompt calls begin or stop later.
gboolean onDecideDestination(WebKitDownload* download, gchar* suggested) {
  Transfer* transfer = transferOf(download);
  auto state = transfer ? transfer->owner.lock() : nullptr;
  if (!state || transfer->stopped) {
    webkit_download_cancel(download);
    return TRUE;
  }
  transfer->name = safeDownloadName(suggested ? suggested : "");
  // A file a desktop runs asks whatever the action: any frame's download
  // would have taken the back office's click.
  transfer->admission = state->actions->gate().admitNamedDownload(transfer->admission, transfer->name);
  if (transfer->admission == UserActionGate::Admission::refused) {
    stop(download, *transfer, "a prompt is open");
    return TRUE;
  }
  transfer->asking = transfer->admission == UserActionGate::Admission::ask;
  if (transfer->admission != UserActionGate::Admission::ask) {
    begin(download, *transfer, *state);
    return TRUE;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(state->view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  // The callback can hold a plain pointer: the download owns the transfer, which owns the prompt,
  // and a destroyed prompt gives no answer.
  transfer->prompt =
      std::make_unique<DownloadPrompt>(parent, transfer->name, transfer->site, [download](bool accepted) {
        // Declared first and so released last: it keeps the download, and with it the transfer,
        // alive while the steps below may cancel it.
        const GObjectPtr<WebKitDownload> keep = retainObject(download);
        Transfer* transfer = transferOf(download);
        auto state = transfer ? transfer->owner.lock() : nullptr;
        if (!state) return;
        state->actions->gate().promptAnswered(accepted);
        // Cleared before stop, or the failure that follows the cancel would report the same prompt
        // to the gate a second time, as dropped.
        transfer->asking = false;
        // With the member empty, onFailed cannot destroy the prompt while its answer is still
        // running.
        auto prompt = std::move(transfer->prompt);  // gone at the end of this call
        if (accepted) {
          begin(download, *transfer, *state);
        } else {
          stop(download, *transfer, "declined by the agent");
        }
      });
  return TRUE;
}

void onFailed(WebKitDownload* download, GError* error) {
  Transfer* transfer = transferOf(download);
  if (!transfer) return;
  // WebKit emits "finished" after "failed" too; this flag makes onFinished leave such a download
  // alone.
  transfer->failed = true;
  removeTemporary(*transfer);
  auto state = transfer->owner.lock();
  transfer->prompt.reset();
  if (transfer->asking) {
    transfer->asking = false;
    if (state) state->actions->gate().promptDropped();  // failed before or while the prompt was up
  }
  // A host stop has already been logged, and told where needed. The cleanup above must still run
  // for it, so this check comes after.
  if (transfer->stopped || !state) return;
  // The name is empty when the failure came before onDecideDestination.
  const std::string name = transfer->name.empty() ? provisionalName(download) : transfer->name;
  g_printerr("download failed (%s): %s\n", name.c_str(), error ? error->message : "unknown error");
  state->tell(kTransferErrorCategory, kFailedTitle, name + "：" + failureReason(error));
}

void onFinished(WebKitDownload* download) {
  Transfer* transfer = transferOf(download);
  if (!transfer || transfer->failed || transfer->stopped || transfer->temporary.empty()) return;
  // The state may be gone by now; the file is still moved into place, only without a notification.
  auto state = transfer->owner.lock();
  const Result<std::string> saved = moveIntoPlace(transfer->temporary, transfer->folder, transfer->name);
  if (!saved) {
    removeTemporary(*transfer);
    g_printerr("download failed (%s): %s\n", transfer->name.c_str(), saved.error().c_str());
    if (state) state->tell(kTransferErrorCategory, kFailedTitle, transfer->name + "：" + kFolderProblem);
    return;
  }
  // The file now has its final name, so the old path must no longer count as ours to remove.
  transfer->temporary.clear();
  if (state) tellSaved(*state, transfer->folder, *saved);
}

void onStarted(const std::shared_ptr<Downloads::State>& state, WebKitDownload* download) {
  // The signal comes from the web context, which several views can share.
  if (webkit_download_get_web_view(download) != state->view) return;
  auto* transfer = new Transfer;
  // The record is freed with the download, so no handler has to delete it.
  g_object_set_data_full(G_OBJECT(download), kTransferKey, transfer,
                         [](gpointer data) { delete static_cast<Transfer*>(data); });
  transfer->owner = state;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  transfer->address = uri ? uri : "";
  const DownloadSource source = classifyDownloadSource(transfer->address, state->companyDomain);
  transfer->site = source.site;
  // Connected before the first possible stop, so that the failure caused by the cancel reaches
  // onFailed.
  connectSignal<gboolean(WebKitDownload*, gchar*)>(download, "decide-destination", onDecideDestination);
  connectSignal<void(WebKitDownload*, GError*)>(download, "failed", onFailed);
  connectSignal<void(WebKitDownload*)>(download, "finished", onFinished);
  // The source is judged before the gate, so a download from elsewhere never reaches
  // admitDownload.
  if (!source.trusted) return stop(download, *transfer, "not from the back office");
  // The gate is asked at the start, with the current time; the name follows in
  // onDecideDestination.
  transfer->admission = state->actions->gate().admitDownload(UserActions::now());
  transfer->asking = transfer->admission == UserActionGate::Admission::ask;
  if (transfer->admission == UserActionGate::Admission::refused) stop(download, *transfer, "no user action");
}

// Ends a handed transfer: `why` goes to the log and `told` to the agent. The record is erased,
// which also closes its file, so callers must not use their reference to it afterwards. An unknown
// number does nothing.
void giveUpHanded(Downloads::State& state, std::uint64_t number, const std::string& why, const char* told) {
  const auto found = state.handed.find(number);
  if (found == state.handed.end()) return;
  HandedTransfer& transfer = found->second;
  g_printerr("download failed (%s): %s\n", transfer.name.c_str(), why.c_str());
  if (transfer.watch) g_source_remove(transfer.watch);
  g_unlink(transfer.temporary.c_str());
  // Copied because the erase below destroys the original, and the notification still needs it.
  const std::string name = transfer.name;
  state.handed.erase(found);
  state.tell(kTransferErrorCategory, kFailedTitle, name + "：" + told);
}

// Reserves the file for an accepted offer; the transfer number the page
// sends its pieces under, or 0 when there is none.
std::uint64_t openHanded(const std::shared_ptr<Downloads::State>& state, const HandedOffer& offer) {
  const std::string name = safeDownloadName(offer.name);
  // With four transfers open, a fifth gets 0 and leaves no file behind.
  if (state->handed.size() >= kOpenHanded) {
    g_printerr("download refused (too many at once): %s\n", name.c_str());
    return 0;
  }
  const Result<std::string> folder = downloadFolder();
  const Result<std::string> temporary = folder ? reserveTemporaryFile(*folder, name) : folder;
  // Without O_CREAT this opens only the file just reserved: it fails if that file is gone, and
  // O_NOFOLLOW rejects a symbolic link in its place.
  const int fd = temporary ? open(temporary->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW) : -1;
  if (fd < 0) {
    // errno is read before g_unlink can change it.
    const std::string why = temporary ? std::string(std::strerror(errno)) : temporary.error();
    if (temporary) g_unlink(temporary->c_str());
    g_printerr("download failed (%s): %s\n", name.c_str(), why.c_str());
    state->tell(kTransferErrorCategory, kFailedTitle, name + "：" + kFolderProblem);
    return 0;
  }
  const std::uint64_t number = ++state->lastTransfer;
  HandedTransfer& transfer = state->handed
                                 .emplace(number, HandedTransfer{name, *folder, *temporary, FileDescriptor(new int(fd)),
                                                                 HandedPieces(offer.size), 0, 0})
                                 .first->second;
  // Gives the transfer up when no piece came since the last look.
  struct Look {
    Owner owner;
    std::uint64_t number;
  };
  transfer.watch = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kHandedSilenceSeconds,
      [](gpointer data) -> gboolean {
        const auto* look = static_cast<Look*>(data);
        auto state = look->owner.lock();
        const auto found = state ? state->handed.find(look->number) : decltype(state->handed.end()){};
        // The state is tested first, so the empty iterator is never compared when there is no map.
        if (!state || found == state->handed.end()) return G_SOURCE_REMOVE;
        HandedTransfer& transfer = found->second;
        // Say 1000 arrives 5 seconds in and then nothing: at 30 seconds 1000 differs from 0 and is
        // stored, at 60 it is equal and the transfer ends. Silence is thus noticed 30 to 60
        // seconds after the last piece.
        if (transfer.pieces.received() != transfer.receivedAtLastLook) {
          transfer.receivedAtLastLook = transfer.pieces.received();
          return G_SOURCE_CONTINUE;
        }
        // The return value below ends this timer, so giveUpHanded must not remove it as well.
        transfer.watch = 0;
        giveUpHanded(*state, look->number, "no content for a while", kInterrupted);
        return G_SOURCE_REMOVE;
      },
      new Look{state, number}, [](gpointer data) { delete static_cast<Look*>(data); });
  return number;
}

// Answers an offer with false when it is refused, or with the transfer number, which is 0 when no
// file could be opened. When the gate wants a prompt, the reply is kept until the agent has
// chosen.
void offerHanded(const std::shared_ptr<Downloads::State>& state, HandedOffer offer,
                 std::shared_ptr<ScriptReply> reply) {
  UserActionGate& gate = state->actions->gate();
  const auto now = UserActions::now();
  const std::string name = safeDownloadName(offer.name);
  // Judged before any content crosses: the size, then the agent's hand.
  if (offer.size > kLargestHandedDownload) {
    g_printerr("download refused (%llu bytes, more than handed over at most): %s\n",
               static_cast<unsigned long long>(offer.size), name.c_str());
    // The refusal is always logged, but the gate decides whether the agent is told as well.
    if (gate.admitTooLargeNotice(now)) state->tell(kTransferErrorCategory, kFailedTitle, name + "：" + kTooLarge);
    return reply->answer(false);
  }
  // Both gate questions are asked at once, because an offer brings its name along; a WebKit
  // download gets them in two signals.
  switch (gate.admitNamedDownload(gate.admitDownload(now), name)) {
    case UserActionGate::Admission::allowed:
      return reply->answer(static_cast<double>(openHanded(state, offer)));
    case UserActionGate::Admission::refused:
      g_printerr("download refused (no user action): %s\n", name.c_str());
      return reply->answer(false);
    case UserActionGate::Admission::ask:
      break;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(state->view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  // The state owns this prompt, so a strong reference in the callback would form a cycle and keep
  // both alive.
  state->handedPrompt =
      std::make_unique<DownloadPrompt>(parent, name, offer.site, [weak = Owner(state), offer, reply](bool accepted) {
        auto state = weak.lock();
        if (!state) return;
        // Empties the slot before the answer is acted on, while the prompt itself lasts until this
        // call returns.
        auto prompt = std::move(state->handedPrompt);  // gone at the end of this call
        state->actions->gate().promptAnswered(accepted);
        if (!accepted) {
          g_printerr("download refused (declined by the agent): %s\n", safeDownloadName(offer.name).c_str());
          return reply->answer(false);
        }
        reply->answer(static_cast<double>(openHanded(state, offer)));
      });
}

void takeHandedPiece(Downloads::State& state, const HandedPieceMessage& piece, ScriptReply& reply) {
  const auto found = state.handed.find(piece.transfer);
  // The number is unknown once the transfer has been saved or given up, so late pieces are turned
  // away here.
  if (found == state.handed.end()) return reply.answer(false);
  HandedTransfer& transfer = found->second;
  const Result<std::string> bytes = decodeHandedPiece(piece.base64);
  // The index, size and last flag are judged before anything is written. A decoding error is
  // passed on in the same result, so one check covers both.
  const Result<bool> complete =
      bytes ? transfer.pieces.take(piece.index, bytes->size(), piece.last) : Result<bool>(Failure(bytes.error()));
  // This tests for an error; the value inside, tested further down, says whether the content is
  // complete.
  if (!complete) {
    giveUpHanded(state, piece.transfer, "content refused: " + complete.error(), "未知错误");
    return reply.answer(false);
  }
  if (!writeAll(*transfer.file, *bytes)) {
    giveUpHanded(state, piece.transfer, std::strerror(errno), kFolderProblem);
    return reply.answer(false);
  }
  if (!*complete) return reply.answer(true);
  // Closes the file before it gets its final name, so nothing here can still write to it under
  // that name.
  transfer.file.reset();
  const Result<std::string> saved = moveIntoPlace(transfer.temporary, transfer.folder, transfer.name);
  if (!saved) {
    // The record is still in the map, so this removes the temporary file and the timer too.
    giveUpHanded(state, piece.transfer, saved.error(), kFolderProblem);
    return reply.answer(false);
  }
  // A transfer still in the map here has a running timer; left alone, it would tick once more and
  // find no entry.
  g_source_remove(transfer.watch);
  // Copied because the erase ends `transfer`. The map entry goes without an unlink, as the file
  // has already moved.
  const std::string folder = transfer.folder;
  state.handed.erase(found);
  tellSaved(state, folder, *saved);
  reply.answer(true);
}

}  // namespace

Downloads::Downloads(WebKitWebView* view, std::shared_ptr<UserActions> actions, std::string companyDomain,
                     DesktopNotifications& notifications)
    : state_(std::make_shared<State>(view, std::move(actions), std::move(companyDomain), notifications)) {
  // Both receivers get the state weakly, so they do not prolong its life, and a late call finds
  // nothing to act on.
  started_ = SignalConnection::connect<void(WebKitWebContext*, WebKitDownload*)>(
      webkit_web_view_get_context(view), "download-started",
      [weak = Owner(state_)](WebKitWebContext*, WebKitDownload* download) {
        if (auto owner = weak.lock()) onStarted(owner, download);
      });
  handedOver_ = receiveHandedDownloads(
      view, state_->companyDomain,
      [weak = Owner(state_)](HandedOffer offer, std::shared_ptr<ScriptReply> reply) {
        if (auto state = weak.lock()) offerHanded(state, std::move(offer), std::move(reply));
      },
      [weak = Owner(state_)](const HandedPieceMessage& piece, std::shared_ptr<ScriptReply> reply) {
        if (auto state = weak.lock()) takeHandedPiece(*state, piece, *reply);
      });
}

// state_ is the lasting strong reference to the state, so its cleanup runs here, or at the end of
// a callback that has it locked at that moment.
Downloads::~Downloads() = default;

}  // namespace helmark::gtk
