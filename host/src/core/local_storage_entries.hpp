#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace helmark {

// The kept localStorage of the back office: origin -> key -> value, all text.
using StorageEntries = std::map<std::string, std::string>;
using StoredOrigins = std::map<std::string, StorageEntries>;

// The usual per-origin quota of web storage: keys and values in UTF-16.
inline constexpr std::size_t kStorageQuotaBytes = 5 * 1024 * 1024;
// Back-office origins are few; a store naming more is not ours.
inline constexpr std::size_t kMaxStoredOrigins = 32;

// The origin in its serialised form ("https://host" or "https://host:port",
// lower case, no default port) when it passes the trust rule of the address
// rules: https on the company domain or any subdomain of it, any port.
// Anything else, including a non-canonical spelling, is none.
std::optional<std::string> trustedBackOfficeOrigin(std::string_view origin, std::string_view companyDomain);

// Bytes of the entries counted as UTF-16, as the quota counts them; none for
// text that is not valid UTF-8.
std::optional<std::size_t> storageBytes(const StorageEntries& entries);

// What the storage world of a framed document reports.
enum class StorageReportKind {
  Opened,   // a document of the origin started (entries after any restore)
  Changed,  // entries changed since the last report (debounced)
  Hidden,   // the document was hidden (entries only when they changed)
  Gone,     // the document was unloaded (entries only when they changed)
};

struct StorageReport {
  StorageReportKind kind = StorageReportKind::Opened;
  std::string origin;    // canonical and trusted
  std::string document;  // the reporting document's own id
  std::optional<StorageEntries> entries;
  // Entries of the report left out because the whole was over the quota,
  // the largest first, so the rest of the origin is still kept.
  std::size_t droppedOverQuota = 0;
};

// Largest report text taken at all: a full quota of entries, escaped.
inline constexpr std::size_t kMaxStorageReportBytes = 8 * kStorageQuotaBytes;

// Checks a report as untrusted JSON text: {kind, origin, document, entries?}
// with a trusted origin, text keys and values only; entries over the quota are
// left out, the largest first. The error says why it was refused and never
// contains keys or values.
Result<StorageReport> parseStorageReport(std::string_view text, std::string_view companyDomain);

// The store file's text: {"version": 1, "origins": {origin: {key: value}}},
// every origin trusted, every origin within the quota. The error says why the
// store is unusable and never contains keys or values.
Result<StoredOrigins> parseStorageStore(std::string_view text, std::string_view companyDomain);
std::string serializeStorageStore(const StoredOrigins& origins);

// The file of one origin in the store's folder:
// {"version": 1, "origin": origin, "entries": {key: value}}, the origin
// trusted, its entries within the quota; same errors as parseStorageStore.
struct StoredOrigin {
  std::string origin;
  StorageEntries entries;
};
Result<StoredOrigin> parseStoredOrigin(std::string_view text, std::string_view companyDomain);
std::string serializeStoredOrigin(const std::string& origin, const StorageEntries& entries);
// Bytes of serializeStoredOrigin's text, without making it.
std::size_t storedOriginBytes(const std::string& origin, const StorageEntries& entries);

}  // namespace helmark
