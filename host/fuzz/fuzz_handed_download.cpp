// Offers and pieces of content that the downloads world hands over.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/handed_download.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto offer = helmark::parseHandedOffer(text, "helmark.test")) {
    FUZZ_CHECK(!offer->site.empty());
    // Pieces that claim to carry the offered size, as far as this input reaches.
    helmark::HandedPieces pieces(offer->size);
    for (std::uint64_t index = 0; index < 4; ++index) {
      const auto taken =
          pieces.take(index, static_cast<std::size_t>(offer->size % (helmark::kHandedPieceBytes + 2)), index % 2 == 1);
      if (!taken) break;
      FUZZ_CHECK(pieces.received() <= offer->size);
    }
  }
  if (const auto bytes = helmark::decodeHandedPiece(text)) {
    FUZZ_CHECK(bytes->size() <= helmark::kHandedPieceBytes);
    FUZZ_CHECK(bytes->size() <= text.size());
  }
  return 0;
}
