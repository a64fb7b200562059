/*
 * Builds the application context on a helper thread, which hands its result back through captured
 * locals, then runs the platform host on the calling thread. A thread that cannot start or a
 * context that fails ends start-up with kExitStartupFailure.
 */
#include "main/start_host.hpp"

#include <iostream>
#include <optional>

#include "main/context_thread.hpp"
#include "platform/host_platform.hpp"

namespace helmark {

int startHost(const HostBuilder& builder, const std::function<Result<ApplicationContext>()>& buildContext, int argc,
              char** argv) {
  std::optional<ApplicationContext> context;
  bool contextFailed = false;
  // This returns after the join, so the captured locals are read below without a lock.
  const Result<void> started = runOnThreadWithStack(kContextThreadStack, [&] {
    auto built = buildContext();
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

}  // namespace helmark
