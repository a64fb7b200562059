#include "core/handed_download.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace helmark;

namespace {

struct HandedCase {
  const char* what;
  std::string message;
  bool accepted;
  std::string site;
  std::string name;
  std::string address;
  std::uint64_t size;
};

TEST(HandedDownload, TrustedOriginsHandContentOrTheSizeOfTooMuch) {
  // A small limit stands for the real one, which is the default.
  constexpr std::uint64_t kLargest = 3000;
  const std::string longest = "data:;base64," + std::string(kLargest / 3 * 4, 'A');
  const std::string tooLong = longest + std::string(5000, 'A');
  const auto message = [](nlohmann::json fields) { return fields.dump(); };
  const HandedCase cases[] = {
      {"data address",
       message({{"origin", "https://admin.helmark.test"}, {"name", "r.csv"}, {"url", "data:text/csv,a"}}), true,
       "admin.helmark.test", "r.csv", "data:text/csv,a", 0},
      {"scheme in capitals", message({{"origin", "https://admin.helmark.test"}, {"name", "x"}, {"url", "DATA:,a"}}),
       true, "admin.helmark.test", "x", "DATA:,a", 0},
      {"port named", message({{"origin", "https://a.helmark.test:8443"}, {"name", ""}, {"url", "data:,a"}}), true,
       "a.helmark.test:8443", "", "data:,a", 0},
      {"no name", message({{"origin", "https://helmark.test"}, {"url", "data:,a"}}), true, "helmark.test", "",
       "data:,a", 0},
      {"null name", message({{"origin", "https://helmark.test"}, {"name", nullptr}, {"url", "data:,a"}}), true,
       "helmark.test", "", "data:,a", 0},
      {"hostile name kept as given, made safe later",
       message({{"origin", "https://admin.helmark.test"}, {"name", "../../.bashrc"}, {"url", "data:,a"}}), true,
       "admin.helmark.test", "../../.bashrc", "data:,a", 0},
      {"the longest content", message({{"origin", "https://admin.helmark.test"}, {"url", longest}}), true,
       "admin.helmark.test", "", longest, 0},
      {"too large a blob",
       message({{"origin", "https://admin.helmark.test"}, {"name", "big.bin"}, {"size", kLargest + 1}}), true,
       "admin.helmark.test", "big.bin", "", kLargest + 1},
      {"foreign origin", message({{"origin", "https://evil.other.test"}, {"url", "data:,a"}}), false, "", "", "", 0},
      {"plain http", message({{"origin", "http://admin.helmark.test"}, {"url", "data:,a"}}), false, "", "", "", 0},
      {"no origin", message({{"url", "data:,a"}}), false, "", "", "", 0},
      {"origin not text", message({{"origin", 1}, {"url", "data:,a"}}), false, "", "", "", 0},
      {"blob address",
       message({{"origin", "https://admin.helmark.test"}, {"url", "blob:https://admin.helmark.test/u"}}), false, "", "",
       "", 0},
      {"web address", message({{"origin", "https://admin.helmark.test"}, {"url", "https://evil.other.test/x"}}), false,
       "", "", "", 0},
      {"file address", message({{"origin", "https://admin.helmark.test"}, {"url", "file:///etc/passwd"}}), false, "",
       "", "", 0},
      {"address not text", message({{"origin", "https://admin.helmark.test"}, {"url", 5}}), false, "", "", "", 0},
      {"too long an address", message({{"origin", "https://admin.helmark.test"}, {"url", tooLong}}), false, "", "", "",
       0},
      {"name not text", message({{"origin", "https://admin.helmark.test"}, {"name", 3}, {"url", "data:,a"}}), false, "",
       "", "", 0},
      {"a size that is not too large", message({{"origin", "https://admin.helmark.test"}, {"size", kLargest}}), false,
       "", "", "", 0},
      {"a negative size", message({{"origin", "https://admin.helmark.test"}, {"size", -1}}), false, "", "", "", 0},
      {"neither", message({{"origin", "https://admin.helmark.test"}, {"name", "x"}}), false, "", "", "", 0},
      {"not JSON", "{", false, "", "", "", 0},
      {"not an object", "[]", false, "", "", "", 0},
      {"empty", "", false, "", "", "", 0},
  };
  for (const auto& c : cases) {
    const Result<HandedDownload> result = parseHandedDownload(c.message, "helmark.test", kLargest);
    ASSERT_EQ(result.has_value(), c.accepted) << c.what << ": " << (result ? "accepted" : result.error());
    if (!c.accepted) {
      EXPECT_FALSE(result.error().empty()) << c.what;
      continue;
    }
    EXPECT_EQ(result->site, c.site) << c.what;
    EXPECT_EQ(result->name, c.name) << c.what;
    EXPECT_EQ(result->address, c.address) << c.what;
    EXPECT_EQ(result->size, c.size) << c.what;
  }
}

TEST(HandedDownload, TheRealLimitIsSixtyFourMebibytes) {
  const std::string origin = R"({"origin":"https://admin.helmark.test","size":)";
  EXPECT_FALSE(parseHandedDownload(origin + "67108864}", "helmark.test").has_value());
  EXPECT_TRUE(parseHandedDownload(origin + "67108865}", "helmark.test").has_value());
}

}  // namespace
