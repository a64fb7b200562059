#include "main/services.hpp"

namespace helmark {

ServiceDefinition notificationServiceDefinition() { return {.name = "notification", .pageScript = ""}; }

ServiceDefinition urlOpenerServiceDefinition() { return {.name = "opener", .pageScript = ""}; }

}  // namespace helmark
