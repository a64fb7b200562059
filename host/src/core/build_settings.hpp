#pragma once

#include <string>

namespace helmark {

// The company's addresses, fixed at build time from the shared settings file
// (already checked by the build before they get here). The build step fills
// each field by name from the key of the same name (COMPANY_DOMAIN ->
// companyDomain) in the key order of scripts/settings.mjs; a field moved out of
// that order fails to compile.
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
