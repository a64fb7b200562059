#include "core/download_source.hpp"

#include <glib.h>

#include <optional>

#include "core/trusted_origin.hpp"

namespace helmark {
namespace {

struct HttpsHost {
  std::string host;
  int port;
};

std::optional<HttpsHost> httpsHost(std::string_view address) {
  const std::string text(address);
  g_autoptr(GUri) uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (!scheme || g_ascii_strcasecmp(scheme, "https") != 0 || !host || !*host) return std::nullopt;
  g_autofree gchar* lower = g_ascii_strdown(host, -1);
  return HttpsHost{lower, g_uri_get_port(uri)};
}

bool hasPrefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

DownloadSource classifyDownloadSource(std::string_view address, std::string_view companyDomain) {
  const std::string_view inner = hasPrefix(address, "blob:") ? address.substr(5) : address;
  const auto parsed = httpsHost(inner);
  if (!parsed) return {false, {}};
  std::string site = parsed->host;
  if (parsed->port > 0 && parsed->port != 443) site += ":" + std::to_string(parsed->port);
  return {isTrustedOrigin(inner, companyDomain), site};
}

}  // namespace helmark
