#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/application_context.hpp"
#include "core/local_storage_folder.hpp"
#include "core/local_storage_entries.hpp"
#include "platform/gtk/storage/closing_documents.hpp"
#include "platform/gtk/storage/storage_worker.hpp"
#include "platform/gtk/storage/store_file_stamp.hpp"
#include "platform/gtk/storage/store_lock.hpp"
#include "platform/gtk/storage/store_write.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// Keeps the localStorage of framed back-office documents (trusted origins
// only) across restarts: the engine gives a cross-origin frame under the
// private origin a storage that lives only as long as the run.
//
// Restore: for each saved origin not yet seen in this run, a document-start
// script of the world "helmark-storage", allowed on that origin's host only,
// holds the saved entries as JSON text; the world's script puts them into an
// empty storage before the document's own scripts run. The first document of
// an origin ends its restore for the rest of the run. The store is read and
// these scripts made on the worker at the start, while the window and the
// shell page come up: the back office's own origin first, then the others;
// an https navigation waits until its origin's restore is in place.
// Save: a script in the document's own world only says that the storage may
// have changed (the world cannot see that world's calls); the storage world
// reads the storage itself and reports it to the handler "helmarkStorage",
// registered for that world alone: when the document starts, after changes
// (debounced), when hidden and when unloaded. The host checks each report
// as untrusted and writes the store when the entries differ, at most once
// every kSaveIntervalMs (and at close); a write takes only the files of the
// origins that changed.
// Close: the view outlives the window, hidden, until every open document has
// reported once more (bounded), so the last changes are kept.
// Another program on the same profile: each write takes only this program's
// changes onto what the store holds then (key by key, under a lock), so
// neither undoes what the other kept.
// Reading a report and writing the store happen on a worker thread; their
// results are taken in on the main loop, in order.
// A write that the profile refuses (a full disk) is told to `unwritable`; the
// entries stay in memory and are written with the next write or at close.
class LocalStorageKeeper {
 public:
  using Unwritable = std::function<void(const std::string& why)>;
  using Writable = std::function<void()>;

  // `unwritable` hears of a write the disk refused, `writable` of each that succeeded.
  LocalStorageKeeper(WebKitWebView* view, GtkWindow* window, const ApplicationContext& context, Unwritable unwritable,
                     Writable writable);
  ~LocalStorageKeeper();
  LocalStorageKeeper(const LocalStorageKeeper&) = delete;
  LocalStorageKeeper& operator=(const LocalStorageKeeper&) = delete;

  // Runs the loop until the documents have reported after the window closed,
  // at most kCloseWaitMs, then writes what is not written yet.
  void finishBeforeExit();
  // Writes at once what is kept and not written yet: the program is about to
  // end or restart without the loop's help.
  void writeNow();

 private:
  static constexpr guint kCloseWaitMs = 2000;
  static constexpr std::size_t kTrackedDocuments = 256;
  static constexpr guint kSaveIntervalMs = 2000;

  // What the worker read at the start: the store, and each origin's restore
  // script, whose text for a large store takes long to make.
  struct ReadStore {
    StoredOrigins origins;
    StoreFileStamp stamp;
    std::map<std::string, std::string> restoreSources;
  };
  static void makeRestoreSources(ReadStore& read);
  // Takes in what the worker read: the back office's origin, then (`whole`)
  // the others and the store's stamp.
  void storeRead(ReadStore read, bool whole);
  gboolean holdUntilRead(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  // Lets the held navigations go on: all, or those to one origin.
  void releaseHeldNavigations(const std::string* onlyOrigin = nullptr);
  void received(const std::string& text);
  void endRestore(const std::string& origin);
  void keep(const std::string& origin, StorageEntries entries);
  // Writes now, or at the end of the interval since the last write: a page
  // that rewrites its storage all the time costs one write per interval.
  void scheduleSave();
  void saveNow();
  void handle(Result<StorageReport> parsed);
  StoreWriteRequest writeRequest() const;
  // Takes in what a write found; a refusal of the profile leaves the entries
  // unsaved and is told.
  void written(StoreWriteOutcome outcome);
  // Logs each origin whose changes a write left out for the store's size,
  // once until a write takes a change of it (`written_` is still the store
  // before this write).
  void tellLeftOut(const StoredOrigins& nowWritten, const std::vector<std::string>& leftOut);

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  bool holdsBackOffice() const { return stored_.contains(backOfficeOrigin_); }

  std::string companyDomain_;
  std::string backOfficeOrigin_;  // of the address the window frames first
  StorageStoreFolder store_;
  StoreLock lock_;
  Unwritable unwritable_;
  Writable writable_;
  StoredOrigins stored_;   // what this program's documents hold, as last reported
  StoredOrigins written_;  // stored_ as of the last read or write of the store
  // What the store holds when that is not written_: another program's
  // entries taken in. Its stamp tells whether it changed since.
  std::optional<StoredOrigins> onDisk_;
  StoreFileStamp onDiskStamp_;
  // Origins whose changes were left out for the store's size (tellLeftOut).
  std::set<std::string> leftOut_;
  bool unsaved_ = false;  // stored_ holds more than the store: the profile refused it
  bool changed_ = false;  // stored_ changed since the last write
  gint64 lastSave_ = 0;   // monotonic microseconds
  SourceId saveTimer_;
  std::map<std::string, UserScriptPtr> restoreScripts_;  // origin -> its data script
  std::set<std::string> openDocuments_;
  bool saving_ = false;          // a write is on the worker
  bool finishing_ = false;       // the loop may not run again: writes happen at once
  bool read_ = false;            // the store is read and the restore in place
  bool backOfficeRead_ = false;  // so far the back office's own origin
  // The storage world's scripts, added again after each set of data scripts.
  std::vector<UserScriptPtr> worldScripts_;
  struct HeldNavigation {
    GObjectPtr<WebKitPolicyDecision> decision;
    std::string origin;  // trusted and canonical, or empty
  };
  std::vector<HeldNavigation> heldNavigations_;
  SignalConnection navigations_;
  SignalConnection reports_;
  SignalConnection webProcessEnds_;
  ClosingDocuments closingDocuments_;
  // Last: its thread stops before anything it uses goes.
  StorageWorker worker_;
};

}  // namespace helmark::gtk
