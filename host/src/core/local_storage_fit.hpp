#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/local_storage_entries.hpp"

namespace helmark {

// Bytes of the store's files, one per origin as serializeStoredOrigin writes
// it, without making their texts.
std::size_t storeTextBytes(const StoredOrigins& origins);

// A store that would pass its size limit: one origin's growth must not cost
// every other origin its changes. The changes that grow the store are left
// out the largest first, those of `keptFirst` (the back office's own origin)
// last; an origin left out keeps what `onDisk` holds for it.
struct FittedStore {
  StoredOrigins origins;
  std::vector<std::string> leftOut;
};
// None when not even leaving out every growing change makes it fit.
std::optional<FittedStore> fitStoreWithin(const StoredOrigins& wanted, const StoredOrigins& onDisk,
                                          std::string_view keptFirst, std::size_t limit);

}  // namespace helmark
