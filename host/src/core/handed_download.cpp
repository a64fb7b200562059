#include "core/handed_download.hpp"

#include <nlohmann/json.hpp>

#include "core/download_source.hpp"

namespace helmark {
namespace {

using nlohmann::json;

bool isDataAddress(const std::string& address) {
  static constexpr std::string_view kScheme = "data:";
  if (address.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = address[i];
    if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

Result<HandedDownload> parseHandedDownload(std::string_view message, std::string_view companyDomain,
                                           std::uint64_t largest) {
  const json value = json::parse(message, nullptr, false);
  if (!value.is_object()) return Failure("not a JSON object");
  const auto origin = value.find("origin");
  if (origin == value.end() || !origin->is_string()) return Failure("no origin");
  const DownloadSource source = classifyDownloadSource(origin->get_ref<const std::string&>(), companyDomain);
  if (!source.trusted) return Failure("origin not trusted");
  HandedDownload download;
  download.site = source.site;
  if (const auto name = value.find("name"); name != value.end() && !name->is_null()) {
    if (!name->is_string()) return Failure("name not text");
    download.name = name->get<std::string>();
  }
  const auto url = value.find("url");
  const auto size = value.find("size");
  if (url != value.end()) {
    if (!url->is_string() || !isDataAddress(url->get_ref<const std::string&>())) return Failure("not a data: address");
    // Base64 makes four bytes of three; the header is short.
    if (url->get_ref<const std::string&>().size() > (largest + 2) / 3 * 4 + 4096) {
      return Failure("address too long");
    }
    download.address = url->get<std::string>();
    return download;
  }
  if (size != value.end() && size->is_number_unsigned() && size->get<std::uint64_t>() > largest) {
    download.size = size->get<std::uint64_t>();
    return download;
  }
  return Failure("neither content nor size");
}

}  // namespace helmark
