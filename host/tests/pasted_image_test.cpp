/*
 * Checks the two steps for a pasted image: pasteImageOrigin decides whether a document's origin
 * may receive it, and pastedImageText turns PNG bytes into base64 or refuses them. Both return a
 * Result, so the tables first compare whether there is a value and only then read it.
 */
#include "core/pasted_image.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace helmark;

namespace {

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

struct OriginCase {
  const char* what;
  std::string origin;
  bool accepted;
};

TEST(PastedImage, OnlyTrustedBackOfficeOriginsGetTheImage) {
  // The host must be the company domain itself or end in a dot and that domain, which is why
  // "evilhelmark.test" fails. The scheme must be https; a port is allowed, a path is not.
  const OriginCase cases[] = {
      {"the back office", "https://admin.helmark.test", true},
      {"the company domain itself", "https://helmark.test", true},
      {"a port", "https://admin.helmark.test:8443", true},
      {"a foreign origin", "https://other.test", false},
      {"a look-alike domain", "https://evilhelmark.test", false},
      {"a company host over http", "http://admin.helmark.test", false},
      {"the shell page", "helmark://localhost", false},
      {"an address, not an origin", "https://admin.helmark.test/chat", false},
      {"upper case, which no document names", "https://Admin.helmark.test", false},
      {"nothing", "", false},
      {"an opaque origin", "null", false},
  };
  for (const auto& c : cases) {
    const Result<std::string> origin = pasteImageOrigin(c.origin, "helmark.test");
    EXPECT_EQ(origin.has_value(), c.accepted) << c.what;
    if (origin) {
      EXPECT_EQ(*origin, c.origin) << c.what;
    }
  }
  EXPECT_FALSE(pasteImageOrigin("https://admin.helmark.test", "").has_value()) << "no company domain";
}

struct ImageCase {
  const char* what;
  std::string bytes;
  std::string text;  // empty: refused
};

TEST(PastedImage, APngWithinTheBoundBecomesPaddedBase64) {
  // Padding follows the length: 8 bytes give 12 characters with one "=", 9 bytes fill three groups
  // exactly, and 10 bytes need a fourth group with two.
  const ImageCase cases[] = {
      {"the signature alone", kSignature, "iVBORw0KGgo="},
      {"one byte more", kSignature + "A", "iVBORw0KGgpB"},
      {"two bytes more", kSignature + "AB", "iVBORw0KGgpBQg=="},
      {"every bit pattern of a group", kSignature + std::string("\xff\xfe\x00", 3), "iVBORw0KGgr//gA="},
      {"nothing", "", ""},
      {"a JPEG", "\xff\xd8\xff\xe0\x00\x10JFIF", ""},
      {"a signature cut short", kSignature.substr(0, 7), ""},
      {"text that names a PNG", "PNG image", ""},
  };
  for (const auto& c : cases) {
    const Result<std::string> text = pastedImageText(c.bytes);
    EXPECT_EQ(text.has_value(), !c.text.empty()) << c.what;
    if (text) {
      EXPECT_EQ(*text, c.text) << c.what;
    }
  }
}

TEST(PastedImage, TheSizeBoundHoldsToTheByte) {
  // Only the signature is real; the filler passes because the image data behind it is not
  // examined.
  std::string largest = kSignature + std::string(kLargestPastedImage - kSignature.size(), '\x5a');
  const Result<std::string> fits = pastedImageText(largest);
  ASSERT_TRUE(fits.has_value());
  // Each started group of three bytes gives four characters: for 8 bytes, (8 + 2) / 3 is 3 groups,
  // so 12.
  EXPECT_EQ(fits->size(), (kLargestPastedImage + 2) / 3 * 4);
  largest.push_back('\x5a');
  const Result<std::string> over = pastedImageText(largest);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), "image too large");
}

}  // namespace
