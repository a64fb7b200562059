#include "core/local_storage_entries.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>
#include <array>
#include <cstdint>
#include <utility>

#include "core/bounded_json.hpp"
#include "core/trusted_origin.hpp"

namespace helmark {
namespace {

using nlohmann::json;

bool isHostCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool isCanonicalPort(std::string_view port) {
  if (port.empty() || port.size() > 5 || port.front() == '0') return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int value = std::stoi(std::string(port));
  return value <= 65535 && value != 443;  // the default port is never spelled out
}

std::optional<std::size_t> utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80)
      length = 1, point = lead;
    else if ((lead & 0xE0) == 0xC0)
      length = 2, point = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
      length = 3, point = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
      length = 4, point = lead & 0x07;
    else
      return std::nullopt;
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    static constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    units += point >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

// Text keys and values only, moved out of `value`; `bytes` as the quota
// counts them.
Result<StorageEntries> readEntries(json& value, std::size_t& bytes) {
  if (!value.is_object()) return Failure("entries are not a record");
  StorageEntries entries;
  for (auto& [key, item] : value.get_ref<json::object_t&>()) {
    if (!item.is_string()) return Failure("an entry is not text");
    entries.emplace(key, std::move(item.get_ref<std::string&>()));
  }
  const auto counted = storageBytes(entries);
  if (!counted) return Failure("an entry is not valid text");
  bytes = *counted;
  return entries;
}

// Drops the largest entries until the rest fit the quota; how many went.
// `bytes` is what the entries count.
std::size_t fitToQuota(StorageEntries& entries, std::size_t bytes) {
  if (bytes <= kStorageQuotaBytes) return 0;
  std::vector<std::pair<std::size_t, std::string>> sizes;
  for (const auto& [key, item] : entries) sizes.emplace_back(*storageBytes({{key, item}}), key);
  std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::size_t dropped = 0;
  for (const auto& [size, key] : sizes) {
    if (bytes <= kStorageQuotaBytes) break;
    entries.erase(key);
    bytes -= size;
    ++dropped;
  }
  return dropped;
}

bool isDocumentId(const json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// A report is {kind, origin, document, entries: {key: value}}; a store
// {version, origins: {origin: {key: value}}}: a value one level deeper is
// refused as not text, anything deeper still is not read at all.
constexpr int kMaxReportNesting = 3;
constexpr int kMaxStoreNesting = 4;

// A store's text (the single file or one origin's file) as a version 1
// record; discarded when it is not one, with why in `error`.
json readStoreRecord(std::string_view text, std::string& error) {
  json record = parseBoundedJson(text, kMaxStoreNesting);
  if (record.is_discarded()) {
    error = "not valid JSON";
  } else if (!record.is_object() || record.value("version", json()) != json(1)) {
    error = "not a version 1 store";
    record = json(json::value_t::discarded);
  }
  return record;
}

// The stored entries of one origin: text only, within the quota.
Result<StorageEntries> readStoredEntries(json& value) {
  std::size_t bytes = 0;
  auto entries = readEntries(value, bytes);
  if (!entries) return entries;
  if (bytes > kStorageQuotaBytes) return Failure("entries exceed the quota");
  return entries;
}

constexpr std::array<std::pair<std::string_view, StorageReportKind>, 4> kReportKinds = {{
    {"opened", StorageReportKind::Opened},
    {"changed", StorageReportKind::Changed},
    {"hidden", StorageReportKind::Hidden},
    {"gone", StorageReportKind::Gone},
}};

}  // namespace

std::optional<std::string> trustedBackOfficeOrigin(std::string_view origin, std::string_view companyDomain) {
  constexpr std::string_view kScheme = "https://";
  if (!origin.starts_with(kScheme)) return std::nullopt;
  const std::string_view authority = origin.substr(kScheme.size());
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (colon != std::string_view::npos && !isCanonicalPort(authority.substr(colon + 1))) return std::nullopt;
  if (host.empty() || !std::all_of(host.begin(), host.end(), isHostCharacter)) return std::nullopt;
  if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos) return std::nullopt;
  if (!isTrustedOrigin(origin, companyDomain)) return std::nullopt;
  return std::string(origin);
}

std::optional<std::size_t> storageBytes(const StorageEntries& entries) {
  std::size_t units = 0;
  for (const auto& [key, value] : entries) {
    const auto keyUnits = utf16Units(key);
    const auto valueUnits = utf16Units(value);
    if (!keyUnits || !valueUnits) return std::nullopt;
    units += *keyUnits + *valueUnits;
  }
  return units * 2;
}

Result<StorageReport> parseStorageReport(std::string_view text, std::string_view companyDomain) {
  if (text.size() > kMaxStorageReportBytes) return Failure("report too large");
  json message = parseBoundedJson(text, kMaxReportNesting);
  if (message.is_discarded() || !message.is_object()) return Failure("report is not a JSON record");

  StorageReport report;
  const auto kind = message.find("kind");
  const auto known =
      kind != message.end() && kind->is_string()
          ? std::find_if(kReportKinds.begin(), kReportKinds.end(),
                         [&](const auto& entry) { return entry.first == kind->get_ref<const std::string&>(); })
          : kReportKinds.end();
  if (known == kReportKinds.end()) return Failure("unknown report kind");
  report.kind = known->second;

  const auto origin = message.find("origin");
  const auto trusted = origin != message.end() && origin->is_string()
                           ? trustedBackOfficeOrigin(origin->get_ref<const std::string&>(), companyDomain)
                           : std::nullopt;
  if (!trusted) return Failure("origin is not a trusted back-office origin");
  report.origin = *trusted;

  const auto document = message.find("document");
  if (document == message.end() || !isDocumentId(*document)) return Failure("no document id");
  report.document = document->get<std::string>();

  const auto entries = message.find("entries");
  if (entries != message.end()) {
    std::size_t bytes = 0;
    auto read = readEntries(*entries, bytes);
    if (!read) return Failure(read.error());
    report.droppedOverQuota = fitToQuota(*read, bytes);
    report.entries = std::move(*read);
  } else if (report.kind == StorageReportKind::Opened || report.kind == StorageReportKind::Changed) {
    return Failure("no entries");
  }
  return report;
}

Result<StoredOrigins> parseStorageStore(std::string_view text, std::string_view companyDomain) {
  std::string error;
  json store = readStoreRecord(text, error);
  if (store.is_discarded()) return Failure(error);
  const auto origins = store.find("origins");
  if (origins == store.end() || !origins->is_object()) return Failure("no origins record");
  if (origins->size() > kMaxStoredOrigins) return Failure("too many origins");
  StoredOrigins result;
  for (auto& [origin, value] : origins->get_ref<json::object_t&>()) {
    if (!trustedBackOfficeOrigin(origin, companyDomain)) return Failure("an origin is not trusted");
    auto entries = readStoredEntries(value);
    if (!entries) return Failure(entries.error());
    result.emplace(origin, std::move(*entries));
  }
  return result;
}

Result<StoredOrigin> parseStoredOrigin(std::string_view text, std::string_view companyDomain) {
  std::string error;
  json file = readStoreRecord(text, error);
  if (file.is_discarded()) return Failure(error);
  const auto origin = file.find("origin");
  const auto trusted = origin != file.end() && origin->is_string()
                           ? trustedBackOfficeOrigin(origin->get_ref<const std::string&>(), companyDomain)
                           : std::nullopt;
  if (!trusted) return Failure("an origin is not trusted");
  const auto entries = file.find("entries");
  if (entries == file.end()) return Failure("no entries");
  auto read = readStoredEntries(*entries);
  if (!read) return Failure(read.error());
  return StoredOrigin{*trusted, std::move(*read)};
}

std::string serializeStoredOrigin(const std::string& origin, const StorageEntries& entries) {
  return json{{"version", 1}, {"origin", origin}, {"entries", entries}}.dump();
}

std::size_t storedOriginBytes(const std::string& origin, const StorageEntries& entries) {
  // {"entries":…,"origin":…,"version":1}: the object's keys in order.
  constexpr std::size_t kFrameBytes = std::string_view(R"({"entries":,"origin":,"version":1})").size();
  return kFrameBytes + json(origin).dump().size() + json(entries).dump().size();
}

std::string serializeStorageStore(const StoredOrigins& origins) {
  json store = {{"version", 1}, {"origins", json::object()}};
  for (const auto& [origin, entries] : origins) store["origins"][origin] = entries;
  return store.dump();
}

}  // namespace helmark
