#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "core/application_context.hpp"
#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

// The per-user profile directory: cookies, site data and the kept localStorage.
std::filesystem::path profileDirectory(const std::string& identifier);

// The web view of the window "main": persistent profile under the user's data
// directory, the private origin and the top-level navigation guard. Returns
// null with `error` set on failure. `profileProblem` tells why the profile
// directory cannot be written, if it cannot (the view works, but keeps nothing);
// saying so is left to the caller.
WebKitWebView* createShellWebView(const ApplicationContext& context, const TestHooks* hooks, std::string& error,
                                  std::string& profileProblem);

}  // namespace helmark::gtk
