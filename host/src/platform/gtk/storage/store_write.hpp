#pragma once

#include <optional>

#include "core/local_storage_entries.hpp"
#include "core/local_storage_file.hpp"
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
};

struct StoreWriteOutcome {
  StoreSave saved;
  StoredOrigins mine;  // as in the request
  std::optional<StoredOrigins> onDisk;
  StoreFileStamp onDiskStamp;
  // The file as it stays when the write was refused for its size.
  std::optional<StoredOrigins> kept;
};

// Under the lock: takes in another program's save (its keys stay, this
// program's changes go on top), then writes.
StoreWriteOutcome writeStore(StorageStoreFile& file, StoreLock& lock, StoreWriteRequest request);

}  // namespace helmark::gtk
