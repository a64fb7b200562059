// The build step's script hashes, against digests computed independently
// (openssl dgst -sha256 -binary | base64).
#include "asset_hashes.hpp"

#include <gtest/gtest.h>

using namespace helmark::build;

namespace {

// The expected sources include the single quotes that a policy needs around a hash, so a result
// without them does not match.
const std::string kEmpty = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
const std::string kAbc = "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='";
const std::string kConsole = "'sha256-CihokcEcBW4atb/CW/XWsvWwbTjqwQlE9nj9ii5ww5M='";
const std::string kZhong = "'sha256-pWe9qhE2fyYPBwg5H00QdmtZYvVl2eQy8XmBo1hP4eI='";

// The last text is not ASCII, so the digest must be taken over its UTF-8 bytes.
TEST(Sha256Source, MatchesKnownDigests) {
  const std::pair<std::string, std::string> cases[] = {
      {"", kEmpty}, {"abc", kAbc}, {"console.log(1)", kConsole}, {"中", kZhong}};
  for (const auto& [text, source] : cases) EXPECT_EQ(sha256Source(text), source) << text;
}

// The result follows the file names, not the order given or the hashes themselves. For the first
// list the names sort as a.js, index-a.js, index-b.js, which gives the sources of
// "console.log(1)", "" and "abc" in that order. A file with empty content still gets its source.
TEST(ScriptHashSources, OneSourcePerFileSortedByFileName) {
  EXPECT_EQ(scriptHashSources({{"index-b.js", "abc"}, {"a.js", "console.log(1)"}, {"index-a.js", ""}}),
            (std::vector<std::string>{kConsole, kEmpty, kAbc}));
  // Upper case sorts before lower case, byte by byte.
  EXPECT_EQ(scriptHashSources({{"b.js", "abc"}, {"B.js", "中"}}), (std::vector<std::string>{kZhong, kAbc}));
  EXPECT_TRUE(scriptHashSources({}).empty());
}

struct InlineCase {
  const char* name;
  std::string html;
  std::vector<std::string> scripts;
};

// An element with nothing between its tags adds no entry, but a single line break does, since a
// browser hashes inline content exactly as written. Content is therefore returned without trimming
// or a change of case. A start tag or element that is never closed adds nothing.
TEST(InlineScripts, FindsTheContentOfEveryScriptElement) {
  const InlineCase cases[] = {
      {"none", "<!doctype html><p>hi</p>", {}},
      {"one", "<script>abc</script>", {"abc"}},
      {"two in page order", "<head><script>b()</script></head><body><script>a()</script>", {"b()", "a()"}},
      {"attributes", R"(<script type="module" nonce="x">m()</script>)", {"m()"}},
      {"tag names in any case, content as written", "<SCRIPT>Abc()</Script>", {"Abc()"}},
      {"external script without content", R"(<script type="module" src="/assets/a.js"></script>)", {}},
      {"white space is content", "<script>\n</script>", {"\n"}},
      {"unclosed script", "<script>x()", {}},
      {"unclosed start tag", "<script", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(inlineScripts(c.html), c.scripts) << c.name;
}

}  // namespace
