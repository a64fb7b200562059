#include "platform/gtk/storage/store_write.hpp"

#include <mutex>
#include <utility>

#include "core/local_storage_fit.hpp"
#include "core/local_storage_merge.hpp"

namespace helmark::gtk {

StoreWriteOutcome writeStore(StorageStoreFolder& store, StoreLock& lock, StoreWriteRequest request) {
  const std::lock_guard held(lock);
  StoreWriteOutcome outcome;
  // What the folder holds: read again only when another program saved since.
  const bool changedOnDisk = stampOf(store.folder()) != request.onDiskStamp;
  std::optional<StoredOrigins> loaded;
  if (changedOnDisk) loaded = store.load();
  const StoredOrigins& onDisk = loaded ? *loaded : request.onDisk ? *request.onDisk : request.base;
  std::optional<StoredOrigins> merged;
  if (changedOnDisk || request.onDisk) merged = mergeStoredOrigins(onDisk, request.base, request.mine);
  const StoredOrigins& wanted = merged ? *merged : request.mine;
  outcome.saved = store.save(wanted, onDisk);
  if (outcome.saved) {
    if (merged && *merged != request.mine) outcome.onDisk = std::move(merged);
  } else if (outcome.saved.refused.empty()) {
    std::optional<FittedStore> fitted = fitStoreWithin(wanted, onDisk, request.keptFirst, store.sizeLimit());
    if (fitted) outcome.saved = store.save(fitted->origins, onDisk);
    if (fitted && outcome.saved) {
      outcome.kept = std::move(fitted->origins);
      outcome.leftOut = std::move(fitted->leftOut);
    } else if (outcome.saved.refused.empty()) {
      outcome.kept = onDisk;
    }
  }
  outcome.onDiskStamp = stampOf(store.folder());
  outcome.mine = std::move(request.mine);
  return outcome;
}

}  // namespace helmark::gtk
