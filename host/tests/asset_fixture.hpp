/*
 * Builds an asset set in memory for tests. Each added content is Brotli-compressed and stored
 * beside its key, and an entry for the pair is appended to the public set that the tests hand to
 * the asset code.
 */
#pragma once

#include <brotli/encode.h>

#include <deque>
#include <string>
#include <vector>

#include "core/embedded_asset_set.hpp"

// A small asset set built in memory, compressed like the real build does.
class AssetFixture {
 public:
  AssetFixture& add(const std::string& key, const std::string& content) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 64);
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                          reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data());
    out.resize(size);
    keys_.push_back(key);
    buffers_.push_back(std::move(out));
    // The entry is made from the stored key and buffer, not from the arguments. Appending to a
    // deque leaves its existing elements in place, so references to earlier ones stay valid as
    // more files are added.
    set.files.push_back({keys_.back(), buffers_.back()});
    return *this;
  }

  helmark::EmbeddedAssetSet set;

 private:
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> buffers_;
};
