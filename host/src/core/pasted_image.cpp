#include "core/pasted_image.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/trusted_origin.hpp"

namespace helmark {
namespace {

// The eight bytes every PNG file begins with.
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t group = 0; group < bytes.size(); group += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - group);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
      bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[group + i])) << (16 - 8 * i);
    }
    for (std::size_t i = 0; i < 4; ++i) text.push_back(i <= count ? kBase64Digits[bits >> (18 - 6 * i) & 0x3F] : '=');
  }
  return text;
}

}  // namespace

Result<std::string> pasteImageOrigin(std::string_view origin, std::string_view companyDomain) {
  std::optional<std::string> trusted = trustedOrigin(origin, companyDomain);
  if (!trusted) return Failure("origin not trusted");
  // The world names its document's origin, never an address with a path.
  if (*trusted != origin) return Failure("not an origin");
  return std::move(*trusted);
}

Result<std::string> pastedImageText(std::string_view bytes) {
  if (bytes.empty()) return Failure("no image");
  if (bytes.size() > kLargestPastedImage) return Failure("image too large");
  if (!bytes.starts_with(kPngSignature)) return Failure("not a PNG image");
  return encodeBase64(bytes);
}

}  // namespace helmark
