#pragma once

#include <functional>

#include "core/application_context.hpp"
#include "core/host_builder.hpp"

namespace helmark {

// The program's start after its services are registered: the application
// context is built on a thread of its own (kContextThreadStack) while this
// thread waits, then the host runs on this thread. The program's exit status.
int startHost(const HostBuilder& builder, const std::function<Result<ApplicationContext>()>& buildContext, int argc,
              char** argv);

}  // namespace helmark
