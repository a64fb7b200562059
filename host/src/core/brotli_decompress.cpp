#include "core/brotli_decompress.hpp"

#include <brotli/decode.h>

#include <memory>

namespace helmark {

std::optional<std::vector<std::uint8_t>> brotliDecompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t availableIn = compressed.size();
  const std::uint8_t* nextIn = compressed.data();
  std::uint8_t buffer[16384];
  while (true) {
    std::size_t availableOut = sizeof buffer;
    std::uint8_t* nextOut = buffer;
    auto result = BrotliDecoderDecompressStream(state.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    out.insert(out.end(), buffer, nextOut);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // corrupt, or truncated input
  }
}

}  // namespace helmark
