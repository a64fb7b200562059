#include "core/local_storage_fit.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>

namespace helmark {
namespace {

// `{"origins":{},"version":1}`: the text around the origins.
constexpr std::size_t kStoreFrameBytes = 26;

// `"origin":{...}` as the store's text holds it.
std::size_t originBytes(const std::string& origin, const StorageEntries& entries) {
  return nlohmann::json(origin).dump().size() + 1 + nlohmann::json(entries).dump().size();
}

std::size_t originBytesIn(const StoredOrigins& origins, const std::string& origin) {
  const auto found = origins.find(origin);
  return found == origins.end() ? 0 : originBytes(origin, found->second) + 1;  // and its comma
}

}  // namespace

std::size_t storeTextBytes(const StoredOrigins& origins) {
  std::size_t bytes = kStoreFrameBytes;
  for (const auto& [origin, entries] : origins) bytes += originBytes(origin, entries);
  return bytes + (origins.empty() ? 0 : origins.size() - 1);
}

std::optional<FittedStore> fitStoreWithin(const StoredOrigins& wanted, const StoredOrigins& onDisk,
                                          std::string_view keptFirst, std::size_t limit) {
  FittedStore fitted{wanted, {}};
  std::size_t bytes = storeTextBytes(wanted);
  if (bytes <= limit) return fitted;

  struct Growth {
    std::string origin;
    std::size_t bytes;
  };
  std::vector<Growth> growths;
  std::set<std::string> origins;
  for (const auto& [origin, entries] : wanted) origins.insert(origin);
  for (const auto& [origin, entries] : onDisk) origins.insert(origin);
  for (const std::string& origin : origins) {
    const std::size_t after = originBytesIn(wanted, origin);
    const std::size_t before = originBytesIn(onDisk, origin);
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
