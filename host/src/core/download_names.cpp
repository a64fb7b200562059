#include "core/download_names.hpp"

#include <glib.h>

#include <algorithm>

namespace helmark {
namespace {

constexpr std::size_t kMaxExtensionBytes = 16;

bool isBidiControl(gunichar c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isEdgeSpace(gunichar c) { return g_unichar_isspace(c) || c == 0xFEFF || c == 0x3000; }

// Characters that show nothing: a name can hide text behind them.
bool isInvisible(gunichar c) {
  return c == 0x00AD || c == 0x180E || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// Replaces every control or bidirectional-text control character with "_",
// drops invisible characters and makes each run of spaces one space, so the
// name reads as what it is wherever it is shown.
std::string cleaned(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool afterSpace = false;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const bool space = !g_unichar_iscntrl(c) && isEdgeSpace(c);
    if (g_unichar_iscntrl(c) || isBidiControl(c)) {
      out += '_';
    } else if (isInvisible(c)) {
      continue;
    } else if (space) {
      if (!afterSpace) out += ' ';
    } else {
      out.append(p, g_utf8_next_char(p) - p);
    }
    afterSpace = space;
  }
  return out;
}

// Drops surrounding white space and leading dots, until neither is left.
std::string trimmed(const std::string& text) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  for (;;) {
    if (begin < end && *begin == '.') {
      ++begin;
    } else if (begin < end && isEdgeSpace(g_utf8_get_char(begin))) {
      begin = g_utf8_next_char(begin);
    } else {
      break;
    }
  }
  while (end > begin) {
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !isEdgeSpace(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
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
  g_autofree gchar* valid = g_utf8_make_valid(suggested.data(), static_cast<gssize>(suggested.size()));
  std::string name = valid;  // a NUL byte is U+FFFD from here on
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

}  // namespace helmark
