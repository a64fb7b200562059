/*
 * Checks that textForLog keeps a text within its byte limit as it is, and cuts a longer one back
 * to a whole UTF-8 character, followed by the original size in bytes.
 */
#include "core/log_text.hpp"

#include <gtest/gtest.h>

using namespace helmark;

namespace {

struct LogCase {
  const char* name;
  std::string text;
  std::size_t limit;
  std::string expected;
};

TEST(TextForLog, CutsLongTextsAtACharacterBoundary) {
  // Limits count bytes, not characters: in "ab中文" the first Chinese character fills bytes 2 to 4,
  // so limit 4 falls back to "ab" while limit 5 keeps it.
  const LogCase cases[] = {
      {"short text unchanged", "https://a/", 16, "https://a/"},
      {"exactly the limit", "abcd", 4, "abcd"},
      {"one byte over", "abcde", 4, "abcd… (5 bytes)"},
      {"cut inside a three-byte character", "ab中文", 4, "ab… (8 bytes)"},
      {"cut after a whole character", "ab中文", 5, "ab中… (8 bytes)"},
      {"cut inside a four-byte character", "a😀", 3, "a… (5 bytes)"},
      {"invalid UTF-8 is replaced", "a\xff", 16, "a\xEF\xBF\xBD"},
      {"empty", "", 4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(textForLog(c.text, c.limit), c.expected) << c.name;
}

TEST(TextForLog, KeepsALongAddressToTheDefaultLimit) {
  const std::string address = "https://a/" + std::string(200'000, 'x');
  const std::string line = textForLog(address);
  EXPECT_EQ(line, address.substr(0, kLogTextLimit) + "… (200010 bytes)");
}

}  // namespace
