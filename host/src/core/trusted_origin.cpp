#include "core/trusted_origin.hpp"

#include "core/absolute_uri.hpp"
#include "core/utf8_text.hpp"

namespace helmark {
namespace {

struct HttpsHost {
  std::string host;  // lower case
  int port;          // -1 when the address names none
};

std::optional<HttpsHost> httpsHost(std::string_view address) {
  const std::optional<AbsoluteUri> uri = parseAbsoluteUri(address).uri;
  if (!uri || uri->scheme != "https" || !uri->host || uri->host->empty()) return std::nullopt;
  return HttpsHost{asciiLowercase(*uri->host), uri->port};
}

bool isUnderDomain(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() + 1 && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

std::string siteOf(const HttpsHost& parsed) {
  std::string site = parsed.host;
  if (parsed.port > 0 && parsed.port != 443) site.append(":").append(std::to_string(parsed.port));
  return site;
}

}  // namespace

std::optional<std::string> httpsSite(std::string_view address) {
  const auto parsed = httpsHost(address);
  if (!parsed) return std::nullopt;
  return siteOf(*parsed);
}

bool isTrustedOrigin(std::string_view address, std::string_view companyDomain) {
  const auto parsed = httpsHost(address);
  return parsed && isUnderDomain(parsed->host, companyDomain);
}

std::optional<std::string> trustedOrigin(std::string_view address, std::string_view companyDomain) {
  const auto parsed = httpsHost(address);
  if (!parsed || !isUnderDomain(parsed->host, companyDomain)) return std::nullopt;
  return "https://" + siteOf(*parsed);
}

std::vector<std::string> trustedUrlPatterns(std::string_view companyDomain) {
  if (companyDomain.empty()) return {};
  const std::string domain(companyDomain);
  return {"https://" + domain + "/*", "https://*." + domain + "/*"};
}

}  // namespace helmark
