#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace helmark {

// A download that a back-office document hands to the host: a link with a
// download attribute to a blob: or data: address, which the frame may not
// navigate to. The host's downloads world first offers it as JSON text
// {"origin", "name", "size"}; only once the host has said yes does the
// content follow, in pieces, so nothing the host would refuse ever crosses.
struct HandedOffer {
  std::string site;        // the document's trusted origin, as named to the agent
  std::string name;        // the link's download attribute, as the page gave it
  std::uint64_t size = 0;  // bytes of content
};

// Bytes of content taken at most; a larger offer is refused by its size alone.
inline constexpr std::uint64_t kLargestHandedDownload = 64ull * 1024 * 1024;
// Bytes of content in each piece but the last, which may be shorter: a
// multiple of three, so each piece of base64 text is exactly 1 MiB and a
// base64 data: address is cut into pieces without being decoded.
inline constexpr std::size_t kHandedPieceBytes = 768 * 1024;

// Reads an offer of the downloads world: an origin that is trusted, a name
// that is text (or none), and a size in bytes. Anything else is refused with
// the reason. The size is not judged here.
Result<HandedOffer> parseHandedOffer(std::string_view message, std::string_view companyDomain);

// The bytes of one piece, sent as base64 text (at most kHandedPieceBytes of
// content); anything but strict padded base64 is refused.
Result<std::string> decodeHandedPiece(std::string_view base64);

// The pieces of one accepted offer as they arrive: numbered from 0 in order,
// each but the last exactly kHandedPieceBytes long, together exactly the size
// offered, the last one marked. A piece out of line ends the transfer.
class HandedPieces {
 public:
  explicit HandedPieces(std::uint64_t size) : size_(size) {}
  // Takes piece `index` of `bytes` bytes; whether it completes the content.
  Result<bool> take(std::uint64_t index, std::size_t bytes, bool last);
  std::uint64_t received() const { return received_; }

 private:
  std::uint64_t size_;
  std::uint64_t next_ = 0;
  std::uint64_t received_ = 0;
  bool complete_ = false;
};

}  // namespace helmark
