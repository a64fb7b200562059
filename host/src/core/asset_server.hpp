#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/embedded_asset_set.hpp"

namespace helmark {

struct AssetResponse {
  std::string resolvedKey;
  std::vector<std::uint8_t> body;
  std::string contentType;
  // The "Content-Security-Policy" header value, for pages only.
  std::optional<std::string> contentSecurityPolicy;
};

inline constexpr std::string_view kShellPageKey = "/index.html";

// The file that a request path resolves to: the path itself, with ".html" or
// "/index.html" added, else the shell page; null only in a build without it.
const EmbeddedFile* findAsset(const EmbeddedAssetSet& assets, std::string_view requestPath);

// Whether a request path is answered with the shell page itself.
bool servesShellPage(const EmbeddedAssetSet& assets, std::string_view requestPath);

// Answers a request of the web view to the private origin. Every path
// resolves: what is not in the set falls back to the shell page.
AssetResponse serveEmbeddedAsset(const EmbeddedAssetSet& assets, const std::optional<std::string>& securityPolicy,
                                 std::string_view requestPath);

// The response headers of a served asset, in order: its content type, then
// the policy header for a page.
std::vector<std::pair<std::string, std::string>> assetResponseHeaders(const AssetResponse& asset);

// The policy header for one page: the configured policy with the build's
// script hashes (and the page's inline-script hashes) added to "script-src".
// The page's inline-script hashes come from the build (`inlineScriptHashes`),
// so the page's text itself is not needed here.
std::string applyPolicyToPage(const EmbeddedAssetSet& assets, std::string_view policy, std::string_view pageKey);

// Percent-decodes a request path; invalid UTF-8 becomes U+FFFD.
std::string decodeRequestPath(std::string_view path);

}  // namespace helmark
