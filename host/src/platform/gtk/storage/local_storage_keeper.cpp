#include "platform/gtk/storage/local_storage_keeper.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "core/trusted_origin.hpp"
#include "generated/page_scripts.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/storage/profile_directory.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr const char* kStorageWorld = "helmark-storage";
constexpr const char* kHandlerName = "helmarkStorage";
constexpr const char* kStoreFolderName = "local-storage";
constexpr const char* kSingleStoreFileName = "local-storage.json";  // of earlier versions
constexpr const char* kStoreLockName = "local-storage.lock";

// A JavaScript string literal of the text: JSON's own escaping, ASCII only.
std::string stringLiteral(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The host of a trusted origin, without scheme and port: patterns match any port.
std::string originHost(const std::string& origin) {
  const std::string authority = origin.substr(std::string_view("https://").size());
  return authority.substr(0, authority.find(':'));
}

}  // namespace

LocalStorageKeeper::LocalStorageKeeper(WebKitWebView* view, GtkWindow* window, const ApplicationContext& context,
                                       Unwritable unwritable, Writable writable)
    : view_(view),
      content_(webkit_web_view_get_user_content_manager(view)),
      companyDomain_(context.settings.companyDomain),
      backOfficeOrigin_(
          trustedOrigin(context.settings.defaultBackOfficeUrl, context.settings.companyDomain).value_or(std::string())),
      store_(profileDirectory(context.configuration.identifier) / kStoreFolderName,
             profileDirectory(context.configuration.identifier) / kSingleStoreFileName, context.settings.companyDomain,
             [](const std::string& line) { g_printerr("%s\n", line.c_str()); }),
      lock_(profileDirectory(context.configuration.identifier) / kStoreLockName),
      unwritable_(std::move(unwritable)),
      writable_(std::move(writable)),
      closingDocuments_(view, window) {
  // Until the store is read (on the worker: a large store takes seconds),
  // no https document may start: its restore would not be in place yet.
  navigations_ = SignalConnection::connect<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      view, "decide-policy",
      [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
        return holdUntilRead(decision, type);
      });
  // The back office's own origin first: its documents may start once that is
  // in place, while the other origins of a large store are still read.
  worker_.post([this]() -> std::function<void()> {
    auto read = std::make_shared<ReadStore>();
    {
      const std::lock_guard held(lock_);
      read->origins = store_.loadOrigin(backOfficeOrigin_);
    }
    makeRestoreSources(*read);
    return [this, read] { storeRead(std::move(*read), false); };
  });
  worker_.post([this]() -> std::function<void()> {
    auto read = std::make_shared<ReadStore>();
    {
      const std::lock_guard held(lock_);
      read->origins = store_.load();
      read->stamp = stampOf(store_.folder());
    }
    read->origins.erase(backOfficeOrigin_);  // read first
    makeRestoreSources(*read);
    return [this, read] { storeRead(std::move(*read), true); };
  });

  // The view and its content manager outlive the keeper; the window may too.
  reports_ =
      receiveScriptMessages(content_, kHandlerName, kStorageWorld, [this](const std::string& text) { received(text); });
  webProcessEnds_ = SignalConnection::connect<void(WebKitWebView*, WebKitWebProcessTerminationReason)>(
      view, "web-process-terminated",
      [this](WebKitWebView*, WebKitWebProcessTerminationReason) { openDocuments_.clear(); });
}

LocalStorageKeeper::~LocalStorageKeeper() { releaseHeldNavigations(); }

void LocalStorageKeeper::makeRestoreSources(ReadStore& read) {
  for (const auto& [origin, entries] : read.origins) {
    read.restoreSources.emplace(origin, "if (location.origin === " + stringLiteral(origin) +
                                            ") globalThis.__helmarkRestore = JSON.parse(" +
                                            stringLiteral(nlohmann::json(entries).dump()) + ");");
  }
}

gboolean LocalStorageKeeper::holdUntilRead(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (read_ || type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || !g_str_has_prefix(uri, "https:")) return FALSE;
  std::string origin = trustedOrigin(uri, companyDomain_).value_or(std::string());
  if (backOfficeRead_ && !origin.empty() && origin == backOfficeOrigin_) return FALSE;
  // The others decide once it is let go (the engine's default: use).
  heldNavigations_.push_back({retainObject(decision), std::move(origin)});
  return TRUE;
}

void LocalStorageKeeper::releaseHeldNavigations(const std::string* onlyOrigin) {
  std::erase_if(heldNavigations_, [onlyOrigin](const HeldNavigation& held) {
    if (onlyOrigin && held.origin != *onlyOrigin) return false;
    webkit_policy_decision_use(held.decision.get());
    return true;
  });
}

void LocalStorageKeeper::storeRead(ReadStore read, bool whole) {
  for (auto& [origin, entries] : read.origins) {
    written_[origin] = entries;
    stored_.emplace(origin, std::move(entries));  // unless one of its documents reported already
  }
  if (whole) onDiskStamp_ = read.stamp;
  // Data first: the world's script takes what they leave in the world. The
  // world's scripts go after the data scripts added now.
  for (const UserScriptPtr& script : worldScripts_) webkit_user_content_manager_remove_script(content_, script.get());
  for (auto& [origin, source] : read.restoreSources) {
    UserScriptPtr script =
        documentStartScript(source, ScriptFrames::All, kStorageWorld, {"https://" + originHost(origin) + "/*"});
    source.clear();
    webkit_user_content_manager_add_script(content_, script.get());
    restoreScripts_.emplace(origin, std::move(script));
  }
  if (worldScripts_.empty()) {
    const std::vector<std::string> trusted = trustedUrlPatterns(companyDomain_);
    worldScripts_.push_back(
        documentStartScript(page_scripts::storage_world, ScriptFrames::All, kStorageWorld, trusted));
    worldScripts_.push_back(documentStartScript(page_scripts::storage_notifier, ScriptFrames::All, nullptr, trusted));
  }
  for (const UserScriptPtr& script : worldScripts_) webkit_user_content_manager_add_script(content_, script.get());
  if (!whole) {
    backOfficeRead_ = true;
    releaseHeldNavigations(&backOfficeOrigin_);
    return;
  }
  read_ = true;
  releaseHeldNavigations();
  if (changed_ || unsaved_) scheduleSave();
}

void LocalStorageKeeper::received(const std::string& text) {
  worker_.post([this, text, companyDomain = companyDomain_]() -> std::function<void()> {
    auto parsed = std::make_shared<Result<StorageReport>>(parseStorageReport(text, companyDomain));
    return [this, parsed] { handle(std::move(*parsed)); };
  });
}

void LocalStorageKeeper::handle(Result<StorageReport> parsed) {
  if (!parsed) {
    g_printerr("local storage report refused: %s\n", parsed.error().c_str());
    return;
  }
  StorageReport& report = *parsed;
  if (report.droppedOverQuota > 0) {
    g_printerr("local storage of %s: %zu entries over the quota not kept; the rest is\n", report.origin.c_str(),
               report.droppedOverQuota);
  }
  switch (report.kind) {
    case StorageReportKind::Opened:
      endRestore(report.origin);
      if (openDocuments_.size() < kTrackedDocuments) openDocuments_.insert(report.document);
      break;
    case StorageReportKind::Gone:
      openDocuments_.erase(report.document);
      break;
    case StorageReportKind::Changed:
    case StorageReportKind::Hidden:
      break;
  }
  if (report.entries) keep(report.origin, std::move(*report.entries));
}

void LocalStorageKeeper::endRestore(const std::string& origin) {
  const auto found = restoreScripts_.find(origin);
  if (found == restoreScripts_.end()) return;
  webkit_user_content_manager_remove_script(content_, found->second.get());
  restoreScripts_.erase(found);
}

void LocalStorageKeeper::keep(const std::string& origin, StorageEntries entries) {
  const auto found = stored_.find(origin);
  if (found != stored_.end()) {
    if (found->second == entries) {
      if (unsaved_) scheduleSave();
      return;
    }
    stored_.erase(found);
  } else if (entries.empty()) {
    return;
  } else if (stored_.size() + (holdsBackOffice() ? 0 : 1) >= kMaxStoredOrigins && origin != backOfficeOrigin_) {
    // The last place is the back office's own, whatever other company
    // hosts took the rest first.
    g_printerr("local storage of %s not saved: too many origins\n", origin.c_str());
    return;
  } else if (stored_.size() >= kMaxStoredOrigins) {
    g_printerr("local storage not saved: too many origins\n");
    return;
  }
  // An origin whose storage was emptied (a sign-out) leaves the store.
  if (!entries.empty()) stored_[origin] = std::move(entries);
  changed_ = true;
  scheduleSave();
}

void LocalStorageKeeper::scheduleSave() {
  // Nothing is written before the whole store is read: a write takes what
  // the store holds as its base.
  if (!read_ || saveTimer_.active()) return;
  const gint64 now = g_get_monotonic_time();
  const gint64 due = lastSave_ + gint64{kSaveIntervalMs} * 1000;
  if (lastSave_ == 0 || now >= due) {
    saveNow();
    return;
  }
  saveTimer_.reset(g_timeout_add(
      static_cast<guint>((due - now) / 1000) + 1,
      +[](gpointer self) -> gboolean {
        auto* keeper = static_cast<LocalStorageKeeper*>(self);
        keeper->saveTimer_.forget();
        keeper->saveNow();
        return G_SOURCE_REMOVE;
      },
      this));
}

void LocalStorageKeeper::saveNow() {
  saveTimer_.reset();
  if (saving_ && !finishing_) {
    changed_ = true;  // written again once the write in hand is done
    return;
  }
  lastSave_ = g_get_monotonic_time();
  changed_ = false;
  if (finishing_) {
    written(writeStore(store_, lock_, writeRequest()));
    return;
  }
  saving_ = true;
  worker_.post([this, request = writeRequest()]() mutable -> std::function<void()> {
    auto outcome = std::make_shared<StoreWriteOutcome>(writeStore(store_, lock_, std::move(request)));
    return [this, outcome] {
      saving_ = false;
      written(std::move(*outcome));
      if (changed_) scheduleSave();
    };
  });
}

StoreWriteRequest LocalStorageKeeper::writeRequest() const {
  return {stored_, written_, onDisk_, onDiskStamp_, backOfficeOrigin_};
}

void LocalStorageKeeper::written(StoreWriteOutcome outcome) {
  unsaved_ = !outcome.saved && !outcome.saved.refused.empty();
  if (unsaved_) {
    unwritable_(outcome.saved.refused);
    return;
  }
  if (outcome.saved) writable_();
  onDiskStamp_ = outcome.onDiskStamp;
  if (outcome.kept) {
    // A store that would pass its size limit keeps the changes that fit:
    // what the file holds then is what is kept, unless the documents
    // changed since.
    if (outcome.saved) {
      tellLeftOut(*outcome.kept, outcome.leftOut);
    } else {
      g_printerr("local storage not saved: the store would exceed its size limit\n");
    }
    if (stored_ == outcome.mine) stored_ = *outcome.kept;
    written_ = std::move(*outcome.kept);
    onDisk_.reset();
    return;
  }
  tellLeftOut(outcome.mine, {});
  written_ = std::move(outcome.mine);
  onDisk_ = std::move(outcome.onDisk);
}

void LocalStorageKeeper::tellLeftOut(const StoredOrigins& nowWritten, const std::vector<std::string>& leftOut) {
  std::erase_if(leftOut_, [&](const std::string& origin) {
    const auto before = written_.find(origin);
    const auto now = nowWritten.find(origin);
    const bool wasThere = before != written_.end();
    const bool isThere = now != nowWritten.end();
    return wasThere && isThere ? before->second != now->second : wasThere != isThere;
  });
  for (const std::string& origin : leftOut) {
    if (!leftOut_.insert(origin).second) continue;
    g_printerr("local storage of %s not saved: the store would exceed its size limit\n", origin.c_str());
  }
}

void LocalStorageKeeper::finishBeforeExit() {
  if (!closingDocuments_.closed()) return;
  ClosingDocuments::runLoopUntil([this] { return openDocuments_.empty(); }, kCloseWaitMs);
  writeNow();
}

void LocalStorageKeeper::writeNow() {
  finishing_ = true;
  // Reports read and writes begun are taken in first.
  worker_.finish();
  if (changed_ || unsaved_) saveNow();
}

}  // namespace helmark::gtk
