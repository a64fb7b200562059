#pragma once

#include <string>
#include <string_view>

namespace helmark {

// Where a download comes from, as the download rules see it.
struct DownloadSource {
  bool trusted = false;
  // The site to name to the agent: the host of the address (of the origin
  // inside a blob: address); empty when the address names none (data:).
  std::string site;
};

// Trusted: a trusted origin, or a blob: address of one. A data: address
// carries no origin and WebKit names no document that started it, so it is
// taken as the back office's (the shell frames only trusted origins).
// Anything else is untrusted.
DownloadSource classifyDownloadSource(std::string_view address, std::string_view companyDomain);

}  // namespace helmark
