#include "core/application_configuration.hpp"

namespace helmark {

std::string buildContentSecurityPolicy(const BuildSettings& settings) {
  const std::string anySubdomain = "*." + settings.companyDomain;
  return "default-src 'self'; "
         "frame-src https://" + settings.backOfficeHost + " https://" + anySubdomain + "; "
         "connect-src 'self' https://" + settings.backOfficeHost + " https://" + settings.apiHost +
         " https://" + anySubdomain + " wss://" + settings.realtimeHost + " wss://" + anySubdomain + "; "
         "img-src 'self' data: https://" + anySubdomain + "; "
         "style-src 'self' 'unsafe-inline'; "
         "script-src 'self'";
}

ApplicationConfiguration makeApplicationConfiguration(const BuildSettings& settings) {
  ApplicationConfiguration configuration;
  configuration.productName = PRODUCT_NAME;
  configuration.version = "1.0.0";
  configuration.identifier = "com.veltrix.helmark.desktop";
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
