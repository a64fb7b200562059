/*
 * Builds each service definition by copying a generated page script into it, which CommandBridge
 * injects at document start.
 */
#include "main/services.hpp"

#include "generated/page_scripts.hpp"

namespace helmark {

ServiceDefinition notificationServiceDefinition() {
  return {.pageScript = std::string(page_scripts::notification_shim)};
}

// Link interception switched on.
ServiceDefinition urlOpenerServiceDefinition() { return {.pageScript = std::string(page_scripts::link_interception)}; }

}  // namespace helmark
