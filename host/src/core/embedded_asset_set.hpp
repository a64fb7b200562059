#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace helmark {

// One file of the shell's build output, brotli-compressed at build time.
struct EmbeddedFile {
  std::string_view key;  // "/index.html", "/assets/index-abc.js", ...
  std::span<const std::uint8_t> compressed;
};

struct EmbeddedAssetSet {
  std::vector<EmbeddedFile> files;
  // One "'sha256-…'" source per script file, sorted by file name.
  std::vector<std::string> scriptHashSources;
  // Per page key: the hash sources of that page's inline scripts.
  std::map<std::string, std::vector<std::string>, std::less<>> inlineScriptHashes;

  const EmbeddedFile* find(std::string_view key) const;
};

// A square image of `size` x `size` pixels, 8-bit RGBA, row by row from the top.
struct IconImage {
  int size = 0;
  std::span<const std::uint8_t> rgba;
};

// 32 x 32 pixels, 8-bit RGBA, row by row from the top.
struct WindowIcon {
  static constexpr int kSize = 32;
  std::span<const std::uint8_t> rgba;
  // The icon file's further images: the task switcher and docks show the
  // window's icon far larger than 32 x 32.
  std::span<const IconImage> larger = {};
};

}  // namespace helmark
