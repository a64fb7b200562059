#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace helmark {

// Decompresses a whole brotli stream; nullopt when the data is corrupt.
std::optional<std::vector<std::uint8_t>> brotliDecompress(std::span<const std::uint8_t> compressed);

}  // namespace helmark
