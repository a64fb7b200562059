/*
 * Checks how a request path becomes an answer: the path is decoded, resolved to a key of the
 * embedded set, and answered with the decompressed bytes, a content type and, for pages, a
 * security policy. The fixture holds a small set of compressed files, and the policy comes from
 * fixed test settings. Policies are compared after being split into directives, so most checks do
 * not depend on spacing. The decoding and the script-src rules are also tested directly, without
 * going through a served file.
 */
#include "core/asset_server.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "asset_fixture.hpp"
#include "core/application_configuration.hpp"

using namespace helmark;

namespace {

const char* kPage = "<!doctype html><html lang=\"zh-CN\"><body><div id=\"root\"></div></body></html>";
// A SHA-256 digest is 32 bytes, which is 44 characters in base64: 43 and one "=". These made-up
// sources keep that shape but belong to no real script.
const std::string kHashA = "'sha256-" + std::string(43, 'A') + "='";
const std::string kHashB = "'sha256-" + std::string(43, 'B') + "='";

BuildSettings testSettings() {
  return {"helmark.test",
          "https://admin.helmark.test/",
          "https://www.helmark.test/",
          "admin.helmark.test",
          "api.helmark.test",
          "ws.helmark.test"};
}

// Splits a policy at ";" and each piece at white space: the first word is the directive's name,
// the rest are its sources in order. For example "script-src 'self' x" gives the name script-src
// with two sources. Runs of spaces vanish here, so a test that uses this cannot tell one space
// from several.
std::map<std::string, std::vector<std::string>> parsePolicy(const std::string& header) {
  std::map<std::string, std::vector<std::string>> directives;
  std::stringstream stream(header);
  for (std::string piece; std::getline(stream, piece, ';');) {
    std::istringstream words(piece);
    std::string name;
    words >> name;
    // This must run before the lookup below, which creates the entry. A browser uses the first of
    // two directives with the same name, so a repeated one would lose its sources.
    EXPECT_FALSE(directives.count(name)) << "directive written twice: " << name;
    auto& sources = directives[name];
    for (std::string word; words >> word;) sources.push_back(word);
  }
  return directives;
}

class ServeEmbeddedAsset : public ::testing::Test {
 protected:
  // Holds a root page, a page in a directory and a name that is not ASCII, so that the fallback,
  // the directory lookup and the decoding each have a file to find.
  void SetUp() override {
    fixture.add("/index.html", kPage)
        .add("/assets/app-1.js", "console.log(1)")
        .add("/assets/app-1.css", "body{}")
        .add("/docs/index.html", "<p>docs</p>")
        .add("/中文.txt", "zh");
    fixture.set.scriptHashSources = {kHashA, kHashB};
    // The page has no inline scripts, so its script-src is expected to hold just the two hashes
    // shared by all pages.
    fixture.set.inlineScriptHashes["/index.html"] = {};
  }
  AssetResponse serve(const std::string& path) {
    return serveEmbeddedAsset(fixture.set, buildContentSecurityPolicy(testSettings()), path);
  }
  AssetFixture fixture;
};

struct Resolution {
  const char* path;
  const char* key;
  const char* contentType;
};

// The cases show the lookup going from the exact name to one with ".html" added ("/index"), then
// to the directory's page ("/docs"), and at last to "/index.html". A missing script is thus
// answered with the page and the type text/html, not with an error.
TEST_F(ServeEmbeddedAsset, ResolvesPathsLikeTheShellExpects) {
  const Resolution cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      {"/assets/app-1.js", "/assets/app-1.js", "text/javascript"},
      {"/assets/app-1.js/", "/assets/app-1.js", "text/javascript"},  // one trailing "/" dropped
      {"/assets/%61pp-1.css", "/assets/app-1.css", "text/css"},      // decoded before the lookup
      {"/%E4%B8%AD%E6%96%87.txt", "/中文.txt", "application/octet-stream"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/assets/missing-9.js", "/index.html", "text/html"},  // missing names fall back to the page
      {"/favicon.ico", "/index.html", "text/html"},
      {"/%FF%FE", "/index.html", "text/html"},             // invalid UTF-8 never matches, still answered
      {"/assets/app-1.js//", "/index.html", "text/html"},  // only one "/" is dropped
      {"/%", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto response = serve(c.path);
    EXPECT_EQ(response.resolvedKey, c.key);
    EXPECT_EQ(response.contentType, c.contentType);
    // The key that was found decides this, not the path: "/favicon.ico" falls back to the page and
    // so carries a policy, while a script carries none.
    EXPECT_EQ(response.contentSecurityPolicy.has_value(), std::string(c.key).ends_with(".html"));
  }
}

// servesShellPage gives its answer without serving the file, so it has to resolve paths just as
// serveEmbeddedAsset does. Each path is put to both, which makes the test fail if the two drift
// apart. "/docs" is a page but not the shell page.
TEST_F(ServeEmbeddedAsset, TellsTheShellPageFromOtherFiles) {
  const std::pair<const char*, bool> cases[] = {
      {"/", true},
      {"", true},
      {"/index.html", true},
      {"/index", true},
      {"/assets/missing-9.js", true},  // answered with the page itself
      {"/%69ndex.html", true},
      {"/assets/app-1.js", false},
      {"/assets/app-1.js/", false},
      {"/assets/%61pp-1.css", false},
      {"/docs", false},
      {"/docs/index.html", false},
      {"/%E4%B8%AD%E6%96%87.txt", false},
  };
  for (const auto& [path, shellPage] : cases) {
    EXPECT_EQ(servesShellPage(fixture.set, path), shellPage) << path;
    EXPECT_EQ(serve(path).resolvedKey == "/index.html", shellPage) << path;
  }
  EXPECT_FALSE(servesShellPage(EmbeddedAssetSet{}, "/"));  // a build without its page
}

TEST_F(ServeEmbeddedAsset, AnswersDecompressedBytes) {
  auto page = serve("/");
  EXPECT_EQ(std::string(page.body.begin(), page.body.end()), kPage);
  auto script = serve("/assets/app-1.js");
  EXPECT_EQ(std::string(script.body.begin(), script.body.end()), "console.log(1)");
}

// The served page's policy is compared with the configured one, directive by directive. Hashes may
// be added to script-src alone, after 'self', and the other five must come through unchanged.
TEST_F(ServeEmbeddedAsset, PageHeaderAddsScriptHashesAndKeepsTheRest) {
  auto header = *serve("/index").contentSecurityPolicy;
  auto directives = parsePolicy(header);
  auto configured = parsePolicy(buildContentSecurityPolicy(testSettings()));
  // An empty piece between two ";" would count as a directive without a name and make seven.
  ASSERT_EQ(directives.size(), 6u);
  EXPECT_EQ(directives["script-src"], (std::vector<std::string>{"'self'", kHashA, kHashB}));
  EXPECT_EQ(directives["style-src"], (std::vector<std::string>{"'self'", "'unsafe-inline'"}));
  for (const char* name : {"default-src", "frame-src", "connect-src", "img-src"}) {
    EXPECT_EQ(directives[name], configured[name]) << name;
  }
  EXPECT_EQ(header.find(";;"), std::string::npos);
  // parsePolicy cannot notice a ";" at the very end, because getline yields no piece after it, so
  // the raw text is checked.
  EXPECT_NE(header.back(), ';');
}

// A "%" that is not followed by two hex digits stays as written, as in "/100%" and "/%zz%4". Hex
// digits count in either case. A byte that is not valid UTF-8, such as FF, becomes U+FFFD, which
// is the three bytes EF BF BD.
TEST(DecodeRequestPath, PercentDecodesAndReplacesInvalidUtf8) {
  EXPECT_EQ(decodeRequestPath("/a%20b"), "/a b");
  EXPECT_EQ(decodeRequestPath("/%e4%b8%ad"), "/中");
  EXPECT_EQ(decodeRequestPath("/%FFx"), "/\xEF\xBF\xBDx");
  EXPECT_EQ(decodeRequestPath("/100%"), "/100%");
  EXPECT_EQ(decodeRequestPath("/%zz%4"), "/%zz%4");
}

struct PolicyCase {
  const char* name;
  const char* policy;
  std::vector<std::string> hashes;
  std::vector<std::string> inlineHashes;
  std::vector<std::string> expectedScriptSrc;
  bool scriptSrcPresent;
};

TEST(ApplyPolicyToPage, ScriptSourceRules) {
  const std::string inlineHash = "'sha256-" + std::string(43, 'C') + "='";
  const PolicyCase cases[] = {
      {"adds self before hashes",
       "script-src https://cdn.helmark.test",
       {kHashA},
       {},
       {"https://cdn.helmark.test", "'self'", kHashA},
       true},
      {"keeps one self", "script-src 'self'", {kHashA, kHashB}, {}, {"'self'", kHashA, kHashB}, true},
      {"adds a missing directive", "default-src 'self'", {kHashA}, {}, {"'self'", kHashA}, true},
      {"inline hashes follow the global list",
       "script-src 'self'",
       {kHashA},
       {inlineHash},
       {"'self'", kHashA, inlineHash},
       true},
      {"no hashes, no change", "default-src 'self'", {}, {}, {}, false},
      {"trims pieces and collapses spaces", "  script-src   'self'  ;  ", {kHashB}, {}, {"'self'", kHashB}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmbeddedAssetSet set;
    set.scriptHashSources = c.hashes;
    // Inline hashes are stored under the page's key, so the same key is passed to
    // applyPolicyToPage below.
    set.inlineScriptHashes["/page.html"] = c.inlineHashes;
    auto directives = parsePolicy(applyPolicyToPage(set, c.policy, "/page.html"));
    // Without hashes no script-src may appear: scripts then stay under default-src, as the
    // configured policy has it.
    EXPECT_EQ(directives.count("script-src") == 1, c.scriptSrcPresent);
    if (c.scriptSrcPresent) {
      EXPECT_EQ(directives["script-src"], c.expectedScriptSrc);
    }
  }
}

}  // namespace
