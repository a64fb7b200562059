#include "core/download_source.hpp"

#include <glib.h>

#include <optional>
#include <utility>

#include "core/trusted_origin.hpp"

namespace helmark {
namespace {

bool hasPrefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

DownloadSource classifyDownloadSource(std::string_view address, std::string_view companyDomain) {
  const std::string_view inner = hasPrefix(address, "blob:") ? address.substr(5) : address;
  std::optional<std::string> site = httpsSite(inner);
  if (!site) return {false, {}};
  return {isTrustedOrigin(inner, companyDomain), std::move(*site)};
}

}  // namespace helmark
