#pragma once

#include <string>
#include <string_view>

namespace helmark {

// Where a download comes from, as the download rules see it.
struct DownloadSource {
  bool trusted = false;
  // The site to name to the agent: the host of the address (of the origin
  // inside a blob: address); empty when the address names none.
  std::string site;
};

// Trusted: a trusted origin, or a blob: address of one (only a document of
// that origin can make it). A data: address carries no origin and WebKit
// names no document that started it (a foreign frame inside the back office
// may make one too), so it is untrusted here: the back office's own data:
// downloads reach the host through its downloads world instead.
// Anything else is untrusted.
DownloadSource classifyDownloadSource(std::string_view address, std::string_view companyDomain);

}  // namespace helmark
