#include "core/download_names.hpp"

#include <algorithm>

#include "core/utf8_text.hpp"

namespace helmark {
namespace {

constexpr std::size_t kMaxExtensionBytes = 16;

bool isBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isEdgeSpace(char32_t c) { return isSpaceCharacter(c) || c == 0xFEFF || c == 0x3000; }

// Characters that show nothing: a name can hide text behind them.
bool isInvisible(char32_t c) {
  return c == 0x00AD || c == 0x180E || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// Replaces every control or bidirectional-text control character with "_",
// drops invisible characters and makes each run of spaces one space, so the
// name reads as what it is wherever it is shown.
std::string cleaned(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool afterSpace = false;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = utf8CharAt(text, at);
    const std::size_t next = nextUtf8Char(text, at);
    const bool space = !isControlCharacter(c) && isEdgeSpace(c);
    if (isControlCharacter(c) || isBidiControl(c)) {
      out += '_';
    } else if (isInvisible(c)) {
      at = next;
      continue;
    } else if (space) {
      if (!afterSpace) out += ' ';
    } else {
      out.append(text.substr(at, next - at));
    }
    afterSpace = space;
    at = next;
  }
  return out;
}

// Drops surrounding white space and leading dots, until neither is left.
std::string trimmed(std::string_view text) {
  for (;;) {
    if (!text.empty() && text.front() == '.') {
      text.remove_prefix(1);
    } else if (!text.empty() && isEdgeSpace(utf8CharAt(text, 0))) {
      text.remove_prefix(nextUtf8Char(text, 0));
    } else {
      break;
    }
  }
  while (!text.empty()) {
    const std::size_t last = previousUtf8Char(text, text.size());
    if (!isEdgeSpace(utf8CharAt(text, last))) break;
    text.remove_suffix(text.size() - last);
  }
  return std::string(text);
}

// The longest prefix of `text` of at most `bytes` bytes that ends on a
// character boundary.
std::string_view utf8Prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// Where the extension starts ("." included), or npos when there is none
// worth keeping.
std::size_t extensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string_view::npos;
  if (name.size() - dot > kMaxExtensionBytes) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string safeDownloadName(std::string_view suggested) {
  std::string name = validUtf8(suggested);  // a NUL byte is U+FFFD from here on
  const std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  name = trimmed(cleaned(trimmed(name)));
  if (name.size() > kMaxDownloadNameBytes) {
    const std::size_t dot = extensionStart(name);
    const std::string_view extension =
        dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    name = std::string(utf8Prefix(stem, kMaxDownloadNameBytes - extension.size())) + std::string(extension);
    name = trimmed(name);
  }
  if (name.empty()) return kFallbackDownloadName;
  return name;
}

std::string numberedDownloadName(const std::string& name, unsigned number) {
  if (number == 0) return name;
  const std::size_t dot = extensionStart(name);
  const std::string suffix = " (" + std::to_string(number) + ")";
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

bool isRunnableDownloadName(std::string_view suggested) {
  static constexpr std::string_view kRunnable[] = {"desktop", "sh",  "exe",      "bat", "cmd",
                                                   "msi",     "jar", "appimage", "deb", "rpm"};
  std::string name = safeDownloadName(suggested);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return std::find(std::begin(kRunnable), std::end(kRunnable), extension) != std::end(kRunnable);
}

}  // namespace helmark
