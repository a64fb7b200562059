#pragma once

#include <string>
#include <vector>

namespace helmark {

// A host service as start-up registers it: the page script that presents it
// to the shell page. The platform layer supplies the commands.
struct ServiceDefinition {
  std::string pageScript;
};

// The ordered list of services; everything else keeps the toolkit's defaults
// (no start-up hook, no commands or window-event handlers of the host's own).
class HostBuilder {
 public:
  HostBuilder& registerService(ServiceDefinition service) {
    services_.push_back(std::move(service));
    return *this;
  }
  const std::vector<ServiceDefinition>& services() const { return services_; }

 private:
  std::vector<ServiceDefinition> services_;
};

}  // namespace helmark
