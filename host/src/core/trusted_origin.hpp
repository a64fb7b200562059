#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helmark {

// The trust rule of back-office origins, the same as the shell page's: https
// on the company domain or any subdomain of it, any port; no trailing-dot
// folding. An empty company domain trusts nothing.
bool isTrustedOrigin(std::string_view address, std::string_view companyDomain);

// The site of an https address, trusted or not: "host" or "host:port", the
// host in lower case, no default port. None for another scheme or no host.
std::optional<std::string> httpsSite(std::string_view address);

// The origin of an address that the rule trusts, serialised: "https://host" or
// "https://host:port", the host in lower case, no default port. None otherwise.
std::optional<std::string> trustedOrigin(std::string_view address, std::string_view companyDomain);

// The same rule as URL patterns for a web engine's allow lists ("https://domain/*",
// "https://*.domain/*"; a pattern matches any port). None for an empty domain.
std::vector<std::string> trustedUrlPatterns(std::string_view companyDomain);

}  // namespace helmark
