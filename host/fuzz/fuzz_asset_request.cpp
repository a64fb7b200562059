// Request paths of the private origin, as the web view hands them over.
#include <glib.h>

#include <cstdint>
#include <string>

#include "asset_fixture.hpp"
#include "core/application_configuration.hpp"
#include "core/asset_server.hpp"
#include "fuzz_check.hpp"

namespace {

const AssetFixture& assets() {
  static AssetFixture fixture = [] {
    AssetFixture f;
    f.add("/index.html", "<!doctype html><script>boot()</script><div id=root></div>")
        .add("/assets/index-abc.js", "console.log(1)")
        .add("/assets/index-abc.css", "body{}")
        .add("/docs/index.html", "<p>docs</p>")
        .add("/中文.txt", "zh");
    f.set.scriptHashSources = {"'sha256-AAAA'"};
    f.set.inlineScriptHashes["/index.html"] = {"'sha256-BBBB'"};
    return f;
  }();
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const auto& set = assets().set;
  static const std::optional<std::string> policy =
      helmark::buildContentSecurityPolicy({"helmark.test", "https://admin.helmark.test/", "https://www.helmark.test/",
                                           "admin.helmark.test", "api.helmark.test", "ws.helmark.test", ""});

  const std::string decoded = helmark::decodeRequestPath(path);
  FUZZ_CHECK(g_utf8_validate(decoded.data(), static_cast<gssize>(decoded.size()), nullptr));

  const helmark::AssetResponse response = helmark::serveEmbeddedAsset(set, policy, path);
  FUZZ_CHECK(set.find(response.resolvedKey) != nullptr);
  FUZZ_CHECK(!response.body.empty());
  FUZZ_CHECK(response.contentSecurityPolicy.has_value() == response.resolvedKey.ends_with(".html"));
  FUZZ_CHECK(helmark::servesShellPage(set, path) == (response.resolvedKey == helmark::kShellPageKey));
  return 0;
}
