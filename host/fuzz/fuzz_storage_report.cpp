// The kept localStorage's readers on any text: a frame's report, an origin's
// file and the single store file of earlier versions. What they accept is a
// trusted origin's text entries within the quota, and what is written back
// reads back the same, an origin's file with the size counted for it.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/local_storage_entries.hpp"
#include "core/trusted_origin.hpp"
#include "fuzz_check.hpp"

namespace {
constexpr std::string_view kDomain = "helmark.test";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto report = helmark::parseStorageReport(text, kDomain);
  if (report) {
    FUZZ_CHECK(helmark::isTrustedOrigin(report->origin, kDomain));
    FUZZ_CHECK(!report->document.empty());
    if (report->entries) {
      const auto bytes = helmark::storageBytes(*report->entries);
      FUZZ_CHECK(bytes && *bytes <= helmark::kStorageQuotaBytes);
    }
  }

  const auto store = helmark::parseStorageStore(text, kDomain);
  if (store) {
    FUZZ_CHECK(store->size() <= helmark::kMaxStoredOrigins);
    for (const auto& [origin, entries] : *store) {
      FUZZ_CHECK(helmark::isTrustedOrigin(origin, kDomain));
      const auto bytes = helmark::storageBytes(entries);
      FUZZ_CHECK(bytes && *bytes <= helmark::kStorageQuotaBytes);
    }
    const auto again = helmark::parseStorageStore(helmark::serializeStorageStore(*store), kDomain);
    FUZZ_CHECK(again && *again == *store);
  }

  const auto origin = helmark::parseStoredOrigin(text, kDomain);
  if (origin) {
    FUZZ_CHECK(helmark::isTrustedOrigin(origin->origin, kDomain));
    const auto bytes = helmark::storageBytes(origin->entries);
    FUZZ_CHECK(bytes && *bytes <= helmark::kStorageQuotaBytes);
    const std::string written = helmark::serializeStoredOrigin(origin->origin, origin->entries);
    FUZZ_CHECK(written.size() == helmark::storedOriginBytes(origin->origin, origin->entries));
    const auto again = helmark::parseStoredOrigin(written, kDomain);
    FUZZ_CHECK(again && again->origin == origin->origin && again->entries == origin->entries);
  }
  return 0;
}
