// Start-up of the desktop host: register the two services, build the
// application context on its own thread, then run the host on this thread.

#include "core/application_context.hpp"
#include "core/host_builder.hpp"
#include "main/services.hpp"
#include "main/start_host.hpp"

int main(int argc, char** argv) {
  using namespace helmark;

  HostBuilder builder;
  builder.registerService(notificationServiceDefinition());
  builder.registerService(urlOpenerServiceDefinition());
  return startHost(
      builder, [] { return buildApplicationContext(generatedBuild()); }, argc, argv);
}
