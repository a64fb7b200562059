#include "platform/gtk/storage/store_write.hpp"

#include <mutex>
#include <utility>

#include "core/local_storage_fit.hpp"
#include "core/local_storage_merge.hpp"

namespace helmark::gtk {

StoreWriteOutcome writeStore(StorageStoreFile& file, StoreLock& lock, StoreWriteRequest request) {
  const std::lock_guard held(lock);
  StoreWriteOutcome outcome;
  const bool changedOnDisk = stampOf(file.path()) != request.onDiskStamp;
  std::optional<StoredOrigins> merged;
  if (changedOnDisk || request.onDisk) {
    merged = mergeStoredOrigins(changedOnDisk ? file.load() : *request.onDisk, request.base, request.mine);
  }
  const StoredOrigins& wanted = merged ? *merged : request.mine;
  outcome.saved = file.save(wanted);
  if (outcome.saved) {
    if (merged && *merged != request.mine) outcome.onDisk = std::move(merged);
  } else if (outcome.saved.refused.empty()) {
    StoredOrigins current = file.load();
    std::optional<FittedStore> fitted = fitStoreWithin(wanted, current, request.keptFirst, file.sizeLimit());
    if (fitted) outcome.saved = file.save(fitted->origins);
    if (fitted && outcome.saved) {
      outcome.kept = std::move(fitted->origins);
      outcome.leftOut = std::move(fitted->leftOut);
    } else if (outcome.saved.refused.empty()) {
      outcome.kept = std::move(current);
    }
  }
  outcome.onDiskStamp = stampOf(file.path());
  outcome.mine = std::move(request.mine);
  return outcome;
}

}  // namespace helmark::gtk
