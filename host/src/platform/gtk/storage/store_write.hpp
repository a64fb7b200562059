#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/local_storage_entries.hpp"
#include "core/local_storage_folder.hpp"
#include "platform/gtk/storage/store_file_stamp.hpp"
#include "platform/gtk/storage/store_lock.hpp"

namespace helmark::gtk {

// One write of the kept store, on any thread: everything it needs is in the
// request, everything it learnt is in the outcome.
struct StoreWriteRequest {
  StoredOrigins mine;  // what this program's documents hold
  StoredOrigins base;  // `mine` as of the last read or write
  // What the file holds when that is not `base` (another program's entries),
  // and the file's stamp then.
  std::optional<StoredOrigins> onDisk;
  StoreFileStamp onDiskStamp;
  // The origin whose changes are the last left out of a store that would
  // pass its size limit: the back office's own.
  std::string keptFirst;
};

struct StoreWriteOutcome {
  StoreSave saved;
  StoredOrigins mine;  // as in the request
  std::optional<StoredOrigins> onDisk;
  StoreFileStamp onDiskStamp;
  // The file as it stays when the whole would pass the size limit: with the
  // changes that fit (`leftOut` names the origins whose changes did not), or
  // as it was when none fit.
  std::optional<StoredOrigins> kept;
  std::vector<std::string> leftOut;
};

// Under the lock: takes in another program's save (its keys stay, this
// program's changes go on top), then writes the origins that changed; over
// the size limit, what fits.
StoreWriteOutcome writeStore(StorageStoreFolder& store, StoreLock& lock, StoreWriteRequest request);

}  // namespace helmark::gtk
