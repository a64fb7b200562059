#include "core/handed_download.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "core/download_source.hpp"

namespace helmark {
namespace {

using nlohmann::json;

// An offer is one flat record with a name of a few hundred bytes at most; the
// bound leaves room for the longest names a page may give.
constexpr std::size_t kLargestOffer = 256 * 1024;

// Parses one flat JSON record: a nested record or list is refused as it opens.
json parseFlatRecord(std::string_view text) {
  bool nested = false;
  json value = json::parse(
      text,
      [&nested](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= 1) nested = true;
        return !nested;
      },
      /*allow_exceptions=*/false);
  return nested ? json(json::value_t::discarded) : value;
}

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

Result<HandedOffer> parseHandedOffer(std::string_view message, std::string_view companyDomain) {
  if (message.size() > kLargestOffer) return Failure("offer too long");
  const json value = parseFlatRecord(message);
  if (!value.is_object()) return Failure("not a flat JSON object");
  const auto origin = value.find("origin");
  if (origin == value.end() || !origin->is_string()) return Failure("no origin");
  const DownloadSource source = classifyDownloadSource(origin->get_ref<const std::string&>(), companyDomain);
  if (!source.trusted) return Failure("origin not trusted");
  HandedOffer offer;
  offer.site = source.site;
  if (const auto name = value.find("name"); name != value.end() && !name->is_null()) {
    if (!name->is_string()) return Failure("name not text");
    offer.name = name->get<std::string>();
  }
  const auto size = value.find("size");
  if (size == value.end() || !size->is_number_unsigned()) return Failure("no size");
  offer.size = size->get<std::uint64_t>();
  return offer;
}

Result<std::string> decodeHandedPiece(std::string_view base64) {
  if (base64.size() % 4 != 0) return Failure("base64 not padded");
  if (base64.size() / 4 * 3 > kHandedPieceBytes + 2) return Failure("piece too long");
  std::size_t padding = 0;
  for (std::size_t i = 0; i < base64.size(); ++i) {
    const char c = base64[i];
    if (c == '=' && i + 2 >= base64.size()) {
      ++padding;
      continue;
    }
    if (padding > 0 || !isBase64Character(c)) return Failure("not base64");
  }
  std::string bytes(base64);
  gsize length = 0;
  if (!bytes.empty()) g_base64_decode_inplace(bytes.data(), &length);
  bytes.resize(length);
  if (bytes.size() > kHandedPieceBytes) return Failure("piece too long");
  return bytes;
}

Result<bool> HandedPieces::take(std::uint64_t index, std::size_t bytes, bool last) {
  if (complete_) return Failure("piece after the last");
  if (index != next_) return Failure("piece out of order");
  if (bytes > kHandedPieceBytes || (!last && bytes != kHandedPieceBytes)) return Failure("piece of the wrong length");
  if (last && bytes == 0 && index != 0) return Failure("an empty piece after the content");
  if (bytes > size_ - received_) return Failure("more than offered");
  if (last && received_ + bytes != size_) return Failure("less than offered");
  ++next_;
  received_ += bytes;
  complete_ = last;
  return last;
}

}  // namespace helmark
