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
  std::string threadError;
  const bool started = runOnThreadWithStack(
      kContextThreadStack,
      [&] {
        auto built = buildApplicationContext(generatedBuild());
        if (auto* error = std::get_if<ContextError>(&built)) {
          std::cerr << "context-creation thread: " << error->message << std::endl;
          contextFailed = true;
        } else {
          context = std::move(std::get<ApplicationContext>(built));
        }
      },
      threadError);
  if (!started) {
    std::cerr << "unable to create thread with 8MiB stack: " << threadError << std::endl;
    return platform::kExitStartupFailure;
  }
  if (contextFailed || !context) {
    std::cerr << "the generated application context failed during its creation" << std::endl;
    return platform::kExitStartupFailure;
  }
  return platform::runHost(builder, *context, argc, argv);
}
