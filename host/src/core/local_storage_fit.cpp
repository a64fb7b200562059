#include "core/local_storage_fit.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace helmark {
namespace {

// Each origin's file as the store's folder holds it.
std::map<std::string, std::size_t> originTextBytes(const StoredOrigins& origins) {
  std::map<std::string, std::size_t> bytes;
  for (const auto& [origin, entries] : origins) bytes.emplace(origin, storedOriginBytes(origin, entries));
  return bytes;
}

std::size_t textBytesOf(const std::map<std::string, std::size_t>& originBytes) {
  std::size_t bytes = 0;
  for (const auto& [origin, size] : originBytes) bytes += size;
  return bytes;
}

std::size_t bytesOf(const std::map<std::string, std::size_t>& originBytes, const std::string& origin) {
  const auto found = originBytes.find(origin);
  return found == originBytes.end() ? 0 : found->second;
}

}  // namespace

std::size_t storeTextBytes(const StoredOrigins& origins) { return textBytesOf(originTextBytes(origins)); }

std::optional<FittedStore> fitStoreWithin(const StoredOrigins& wanted, const StoredOrigins& onDisk,
                                          std::string_view keptFirst, std::size_t limit) {
  FittedStore fitted{wanted, {}};
  const auto wantedBytes = originTextBytes(wanted);
  std::size_t bytes = textBytesOf(wantedBytes);
  if (bytes <= limit) return fitted;

  struct Growth {
    std::string origin;
    std::size_t bytes;
  };
  // Only an origin the write holds can have grown.
  const auto onDiskBytes = originTextBytes(onDisk);
  std::vector<Growth> growths;
  for (const auto& [origin, after] : wantedBytes) {
    const std::size_t before = bytesOf(onDiskBytes, origin);
    if (after > before) growths.push_back({origin, after - before});
  }
  std::stable_sort(growths.begin(), growths.end(), [keptFirst](const Growth& a, const Growth& b) {
    if ((a.origin == keptFirst) != (b.origin == keptFirst)) return b.origin == keptFirst;
    return a.bytes > b.bytes;
  });
  for (const Growth& growth : growths) {
    if (bytes <= limit) break;
    const auto before = onDisk.find(growth.origin);
    if (before == onDisk.end()) {
      fitted.origins.erase(growth.origin);
    } else {
      fitted.origins[growth.origin] = before->second;
    }
    fitted.leftOut.push_back(growth.origin);
    bytes -= growth.bytes;
  }
  if (bytes > limit) return std::nullopt;
  return fitted;
}

}  // namespace helmark
