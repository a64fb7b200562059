#include "asset_hashes.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace helmark::build {

std::string sha256Source(std::string_view text) {
  g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_autofree char* base64 = g_base64_encode(digest, length);
  return std::string("'sha256-") + base64 + "'";
}

std::vector<std::string> inlineScripts(std::string_view html) {
  std::string folded(html);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = folded.find("<script", at)) != std::string::npos) {
    auto open = folded.find('>', at);
    if (open == std::string::npos) break;
    auto close = folded.find("</script", open);
    if (close == std::string::npos) break;
    std::string content(html.substr(open + 1, close - open - 1));
    if (!content.empty()) scripts.push_back(std::move(content));
    at = close + 1;
  }
  return scripts;
}

std::vector<std::string> scriptHashSources(std::vector<std::pair<std::string, std::string>> scripts) {
  std::stable_sort(scripts.begin(), scripts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> sources;
  for (const auto& [name, content] : scripts) sources.push_back(sha256Source(content));
  return sources;
}

}  // namespace helmark::build
