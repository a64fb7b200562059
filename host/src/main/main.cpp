// Start-up of the desktop host: register the two services, build the
// application context on its own thread, then run the host on this thread.

#include <iostream>
#include <optional>

#include "core/application_context.hpp"
#include "core/host_builder.hpp"
#include "main/context_thread.hpp"
#include "main/services.hpp"
#include "platform/host_platform.hpp"

int main(int argc, char** argv) {
  using namespace helmark;

  HostBuilder builder;
  builder.registerService(notificationServiceDefinition());
  builder.registerService(urlOpenerServiceDefinition());

  std::optional<ApplicationContext> context;
  bool contextFailed = false;
  const Result<void> started = runOnThreadWithStack(kContextThreadStack, [&] {
    auto built = buildApplicationContext(generatedBuild());
    if (!built) {
      std::cerr << "context-creation thread: " << built.error() << std::endl;
      contextFailed = true;
    } else {
      context = std::move(*built);
    }
  });
  if (!started) {
    std::cerr << "unable to create thread with 8MiB stack: " << started.error() << std::endl;
    return platform::kExitStartupFailure;
  }
  if (contextFailed || !context) {
    std::cerr << "the generated application context failed during its creation" << std::endl;
    return platform::kExitStartupFailure;
  }
  return platform::runHost(builder, *context, argc, argv);
}
