#include "platform/gtk/downloads/downloads.hpp"

#include <glib/gstdio.h>

#include <algorithm>

#include <deque>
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
namespace {

constexpr char kTransferKey[] = "helmark-download";
constexpr char kSavedTitle[] = "下载完成";
constexpr char kFailedTitle[] = "下载失败";
constexpr char kFolderProblem[] = "无法写入下载文件夹";
constexpr char kTooLarge[] = "文件过大";
constexpr std::size_t kPendingHanded = 8;

std::string failureReason(const GError* error) {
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

// The name to tell the agent before WebKit has suggested one.
std::string provisionalName(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  const char* suggested = response ? webkit_uri_response_get_suggested_filename(response) : nullptr;
  if (suggested && *suggested) return safeDownloadName(suggested);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  g_autofree gchar* base = uri ? g_path_get_basename(uri) : nullptr;
  return safeDownloadName(base ? base : "");
}

}  // namespace

struct Downloads::State {
  WebKitWebView* view;
  std::shared_ptr<UserActions> actions;
  std::string companyDomain;
  DesktopNotifications& notifications;
  std::deque<HandedDownload> handed;  // started by the host, not yet seen by WebKit's signal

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
  Owner owner;
  std::string address;
  std::string site;
  std::string givenName;  // the name a handed-over download came with
  UserActionGate::Admission admission = UserActionGate::Admission::allowed;
  std::string name;  // the safe name, once suggested
  std::string folder;
  std::string temporary;  // our reserved file, once made
  std::unique_ptr<DownloadPrompt> prompt;
  bool asking = false;   // the gate counts this one as its open prompt
  bool stopped = false;  // cancelled by the host: refused, declined or no room
  bool failed = false;
};

Transfer* transferOf(WebKitDownload* download) {
  return static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), kTransferKey));
}

void removeTemporary(Transfer& transfer) {
  if (transfer.temporary.empty()) return;
  g_unlink(transfer.temporary.c_str());
  g_unlink((transfer.temporary + ".wkdownload").c_str());  // WebKit's own intermediate file
  transfer.temporary.clear();
}

void stop(WebKitDownload* download, Transfer& transfer, const std::string& why) {
  g_printerr("download refused (%s): %s\n", why.c_str(), textForLog(transfer.address).c_str());
  transfer.stopped = true;
  webkit_download_cancel(download);
}

// Reserves the temporary file and lets WebKit write there.
void begin(WebKitDownload* download, Transfer& transfer, Downloads::State& state) {
  const Result<std::string> folder = downloadFolder();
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

gboolean onDecideDestination(WebKitDownload* download, gchar* suggested) {
  Transfer* transfer = transferOf(download);
  auto state = transfer ? transfer->owner.lock() : nullptr;
  if (!state || transfer->stopped) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // A handed-over download has the page's name for it, as a link's download attribute gives one.
  const std::string& name = !transfer->givenName.empty() ? transfer->givenName : suggested ? suggested : "";
  transfer->name = safeDownloadName(name);
  if (transfer->admission != UserActionGate::Admission::ask) {
    begin(download, *transfer, *state);
    return TRUE;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(state->view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  transfer->prompt =
      std::make_unique<DownloadPrompt>(parent, transfer->name, transfer->site, [download](bool accepted) {
        const GObjectPtr<WebKitDownload> keep = retainObject(download);
        Transfer* transfer = transferOf(download);
        auto state = transfer ? transfer->owner.lock() : nullptr;
        if (!state) return;
        state->actions->gate().promptAnswered(accepted);
        transfer->asking = false;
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
  transfer->failed = true;
  removeTemporary(*transfer);
  auto state = transfer->owner.lock();
  transfer->prompt.reset();
  if (transfer->asking) {
    transfer->asking = false;
    if (state) state->actions->gate().promptDropped();  // failed before or while the prompt was up
  }
  if (transfer->stopped || !state) return;
  const std::string name = transfer->name.empty() ? provisionalName(download) : transfer->name;
  g_printerr("download failed (%s): %s\n", name.c_str(), error ? error->message : "unknown error");
  state->tell(kTransferErrorCategory, kFailedTitle, name + "：" + failureReason(error));
}

void onFinished(WebKitDownload* download) {
  Transfer* transfer = transferOf(download);
  if (!transfer || transfer->failed || transfer->stopped || transfer->temporary.empty()) return;
  auto state = transfer->owner.lock();
  const Result<std::string> saved = moveIntoPlace(transfer->temporary, transfer->folder, transfer->name);
  if (!saved) {
    removeTemporary(*transfer);
    g_printerr("download failed (%s): %s\n", transfer->name.c_str(), saved.error().c_str());
    if (state) state->tell(kTransferErrorCategory, kFailedTitle, transfer->name + "：" + kFolderProblem);
    return;
  }
  transfer->temporary.clear();
  g_printerr("download saved: %s\n", saved->c_str());
  if (!state) return;
  g_autofree gchar* shownName = g_path_get_basename(saved->c_str());
  g_autofree gchar* folderUri = g_filename_to_uri(transfer->folder.c_str(), nullptr, nullptr);
  const std::string folder = folderUri ? folderUri : "";
  state->tell(kTransferCompleteCategory, kSavedTitle, shownName, [folder, owner = Owner(state)] {
    const auto current = owner.lock();
    const std::string token = current ? current->notifications.takeActivationToken().value_or("") : "";
    launchDefaultHandlerFor(folder, token, [folder](CommandResult result) {
      if (!result) g_printerr("cannot open %s: %s\n", folder.c_str(), result.error().c_str());
    });
  });
}

void onStarted(const std::shared_ptr<Downloads::State>& state, WebKitDownload* download) {
  if (webkit_download_get_web_view(download) != state->view) return;
  auto* transfer = new Transfer;
  g_object_set_data_full(G_OBJECT(download), kTransferKey, transfer,
                         [](gpointer data) { delete static_cast<Transfer*>(data); });
  transfer->owner = state;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  transfer->address = uri ? uri : "";
  DownloadSource source = classifyDownloadSource(transfer->address, state->companyDomain);
  const auto handed = std::find_if(state->handed.begin(), state->handed.end(),
                                   [&](const HandedDownload& h) { return h.address == transfer->address; });
  if (handed != state->handed.end()) {
    source = {true, handed->site};
    transfer->givenName = handed->name;
    state->handed.erase(handed);
  }
  transfer->site = source.site;
  connectSignal<gboolean(WebKitDownload*, gchar*)>(download, "decide-destination", onDecideDestination);
  connectSignal<void(WebKitDownload*, GError*)>(download, "failed", onFailed);
  connectSignal<void(WebKitDownload*)>(download, "finished", onFinished);
  if (!source.trusted) return stop(download, *transfer, "not from the back office");
  transfer->admission = state->actions->gate().admitDownload(UserActions::now());
  transfer->asking = transfer->admission == UserActionGate::Admission::ask;
  if (transfer->admission == UserActionGate::Admission::refused) stop(download, *transfer, "no user action");
}

}  // namespace

Downloads::Downloads(WebKitWebView* view, std::shared_ptr<UserActions> actions, std::string companyDomain,
                     DesktopNotifications& notifications)
    : state_(std::make_shared<State>(State{view, std::move(actions), std::move(companyDomain), notifications, {}})) {
  started_ = SignalConnection::connect<void(WebKitWebContext*, WebKitDownload*)>(
      webkit_web_view_get_context(view), "download-started",
      [weak = Owner(state_)](WebKitWebContext*, WebKitDownload* download) {
        if (auto owner = weak.lock()) onStarted(owner, download);
      });
  handedOver_ = receiveHandedDownloads(view, state_->companyDomain,
                                       [this](HandedDownload download) { startHanded(std::move(download)); });
}

Downloads::~Downloads() = default;

void Downloads::startHanded(HandedDownload download) {
  State& state = *state_;
  if (download.address.empty()) {
    const std::string name = safeDownloadName(download.name);
    g_printerr("download refused (%llu bytes, more than handed over at most): %s\n",
               static_cast<unsigned long long>(download.size), name.c_str());
    state.tell(kTransferErrorCategory, kFailedTitle, name + "：" + kTooLarge);
    return;
  }
  if (state.handed.size() >= kPendingHanded) state.handed.pop_front();
  state.handed.push_back(download);
  GObjectPtr<WebKitDownload> started(webkit_web_view_download_uri(state.view, download.address.c_str()));
}

}  // namespace helmark::gtk
