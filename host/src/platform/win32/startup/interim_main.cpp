// Start-up of the Windows host until its build makes a generated build (the
// shell's assets and the flavour's settings): the start of src/main/main.cpp
// with the context made from the configuration alone. No services yet: there
// is no web view to present them to.

#include "core/application_context.hpp"
#include "core/host_builder.hpp"
#include "main/start_host.hpp"

namespace {

helmark::Result<helmark::ApplicationContext> buildInterimContext() {
  using namespace helmark;
  ApplicationContext context;
  context.configuration = makeApplicationConfiguration(BuildSettings{});
  context.capability = &shellCapability();
  auto metadata = packageMetadataOf(context.configuration);
  if (!metadata) return Failure(metadata.error());
  context.packageMetadata = std::move(*metadata);
  return context;
}

}  // namespace

int main(int argc, char** argv) { return helmark::startHost(helmark::HostBuilder{}, buildInterimContext, argc, argv); }
