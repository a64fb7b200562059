#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace helmark::gtk {

// The private origin that serves the embedded shell page. Its text is written
// on this line only: the build reads the line (keep its form) and puts the
// text into the page scripts that name __HELMARK_PRIVATE_ORIGIN__.
inline constexpr char kPrivateOrigin[] = "helmark://localhost";

namespace private_origin {

// The origin's first `length` characters followed by `tail`, as a constant
// NUL-terminated text.
template <std::size_t length, std::size_t tailSize>
constexpr std::array<char, length + tailSize> originPrefix(const char (&tail)[tailSize]) {
  std::array<char, length + tailSize> text{};
  for (std::size_t i = 0; i < length; ++i) text[i] = kPrivateOrigin[i];
  for (std::size_t i = 0; i < tailSize; ++i) text[length + i] = tail[i];
  return text;
}

inline constexpr std::string_view kOrigin = kPrivateOrigin;
inline constexpr auto kScheme = originPrefix<kOrigin.find(':')>("");
inline constexpr auto kShellPage = originPrefix<kOrigin.size()>("/");

}  // namespace private_origin

inline constexpr const char* kPrivateScheme = private_origin::kScheme.data();
inline constexpr const char* kShellPageUrl = private_origin::kShellPage.data();

}  // namespace helmark::gtk
