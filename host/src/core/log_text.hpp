#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helmark {

// Page-supplied text as it may appear in one log line: at most `limit` bytes
// of it, cut at a character boundary, then "…" and the full length. Invalid
// UTF-8 becomes U+FFFD.
inline constexpr std::size_t kLogTextLimit = 256;
std::string textForLog(std::string_view text, std::size_t limit = kLogTextLimit);

}  // namespace helmark
