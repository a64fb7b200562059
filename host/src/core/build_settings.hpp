#pragma once

#include <string>

namespace helmark {

// The company's addresses, fixed at build time from the shared settings file
// (already checked by the build before they get here).
struct BuildSettings {
  std::string companyDomain;
  std::string defaultBackOfficeUrl;
  std::string companySiteUrl;
  std::string backOfficeHost;
  std::string apiHost;
  std::string realtimeHost;
  // Port of every company https/wss address; empty for the standard 443.
  std::string servicePort;
};

}  // namespace helmark
