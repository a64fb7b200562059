#pragma once

#include "core/host_builder.hpp"

namespace helmark {

// The host's two services, in the order start-up registers them.
ServiceDefinition notificationServiceDefinition();
ServiceDefinition urlOpenerServiceDefinition();

}  // namespace helmark
