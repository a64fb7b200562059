#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/application_context.hpp"
#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

// The web view of the window "main": persistent profile under the user's data
// directory, the private origin and the top-level navigation guard. Returns
// null with `error` set on failure. `profileProblem` tells why the profile
// directory cannot be written, if it cannot (the view works, but keeps nothing).
WebKitWebView* createShellWebView(const ApplicationContext& context, const TestHooks* hooks, std::string& error,
                                  std::string& profileProblem);

}  // namespace helmark::gtk
