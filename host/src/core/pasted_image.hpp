#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace helmark {

// A screenshot pasted into the back office. The engine hands a paste event no
// image, where other browsers give the page's paste handler a File; the host
// reads the image from the clipboard and hands it to the paste world of the
// document (trusted back-office origins only), which gives the page its File.

// The clipboard type asked for, and the type of the File the page gets.
inline constexpr std::string_view kPastedImageType = "image/png";
// Bytes of image handed over at most: a screenshot of several large screens
// fits; more would cost the web process a copy of that size in base64 text.
inline constexpr std::size_t kLargestPastedImage = 32 * 1024 * 1024;

// The origin that a paste world names, as the trust rule serialises it, when
// the rule trusts it; anything else gets no image.
Result<std::string> pasteImageOrigin(std::string_view origin, std::string_view companyDomain);

// What the paste world gets of the clipboard's bytes: a PNG (by its
// signature), neither empty nor over kLargestPastedImage, as padded base64.
Result<std::string> pastedImageText(std::string_view bytes);

}  // namespace helmark
