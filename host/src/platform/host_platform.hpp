#pragma once

#include "core/application_context.hpp"
#include "core/host_builder.hpp"

namespace helmark::platform {

// Exit statuses of the process.
inline constexpr int kExitClosed = 0;
inline constexpr int kExitStartupFailure = 101;

// The one seam between the platform-free core and a desktop back end: builds
// the host application from the builder and the context, creates the window
// "main" when the event loop is ready and runs the loop until the window is
// gone. Returns the process's exit status; start-up failures are reported on
// standard error. `argc`/`argv` reach only the test flavour's hooks.
int runHost(const HostBuilder& builder, const ApplicationContext& context, int argc, char** argv);

}  // namespace helmark::platform
