#include "core/application_configuration.hpp"

namespace helmark {

std::string buildContentSecurityPolicy(const BuildSettings& settings) {
  // A host source without a port matches only the scheme's default port.
  const std::string port = settings.servicePort.empty() ? "" : ":" + settings.servicePort;
  const std::string backOffice = settings.backOfficeHost + port;
  const std::string anySubdomain = "*." + settings.companyDomain + port;
  return "default-src 'self'; "
         "frame-src https://" +
         backOffice + " https://" + anySubdomain +
         "; "
         "connect-src 'self' https://" +
         backOffice + " https://" + settings.apiHost + port + " https://" + anySubdomain + " wss://" +
         settings.realtimeHost + port + " wss://" + anySubdomain +
         "; "
         "img-src 'self' data: https://" +
         anySubdomain +
         "; "
         "style-src 'self' 'unsafe-inline'; "
         "script-src 'self'";
}

ApplicationConfiguration makeApplicationConfiguration(const BuildSettings& settings) {
  ApplicationConfiguration configuration;
  configuration.productName = PRODUCT_NAME;
  configuration.version = APPLICATION_VERSION;
  configuration.identifier = APPLICATION_IDENTIFIER;
  WindowDefinition main;
  main.title = configuration.productName;
  configuration.windows.push_back(main);
  configuration.securityPolicy = buildContentSecurityPolicy(settings);
  configuration.devServerUrl = "http://127.0.0.1:5181/";
  configuration.frontendFolder = "../dist";
  configuration.iconFiles = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico"};
  return configuration;
}

}  // namespace helmark
