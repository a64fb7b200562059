// The policy rewrite of a page: any configured policy text.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/asset_server.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view policy(reinterpret_cast<const char*>(data), size);

  static const helmark::EmbeddedAssetSet set = [] {
    helmark::EmbeddedAssetSet s;
    s.scriptHashSources = {"'sha256-AAAA'", "'sha256-BBBB'"};
    s.inlineScriptHashes["/index.html"] = {"'sha256-CCCC'"};
    return s;
  }();
  for (std::string_view key : {"/index.html", "/other.html"}) {
    const std::string header = helmark::applyPolicyToPage(set, policy, key);
    // The build's hashes always reach the page, in a script-src directive.
    FUZZ_CHECK(header.find("script-src") != std::string::npos);
    for (const auto& hash : set.scriptHashSources) FUZZ_CHECK(header.find(hash) != std::string::npos);
    FUZZ_CHECK((header.find("'sha256-CCCC'") != std::string::npos) ==
               (key == "/index.html" || policy.find("'sha256-CCCC'") != std::string_view::npos));
    FUZZ_CHECK(header.find(";;") == std::string::npos);
  }
  return 0;
}
