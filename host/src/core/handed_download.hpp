#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace helmark {

// A download that a back-office document hands to the host: a link with a
// download attribute to a blob: or data: address, which the frame may not
// navigate to. The host's downloads world sends it as JSON text
// {"origin", "name", "url"} with the content as a data: address, or
// {"origin", "name", "size"} for a blob too large to hand over.
struct HandedDownload {
  std::string site;        // the document's trusted origin, as named to the agent
  std::string name;        // the link's download attribute, as the page gave it
  std::string address;     // data: address; empty when the content was too large
  std::uint64_t size = 0;  // bytes of a blob too large to hand over
};

// Bytes of content handed over at most; the data: address is larger (base64).
inline constexpr std::uint64_t kLargestHandedDownload = 64ull * 1024 * 1024;

// Reads a message of the downloads world: an origin that is trusted, a name
// that is text, and either a data: address of content of at most `largest`
// bytes or the size of a larger blob. Anything else is refused with the reason.
Result<HandedDownload> parseHandedDownload(std::string_view message, std::string_view companyDomain,
                                           std::uint64_t largest = kLargestHandedDownload);

}  // namespace helmark
