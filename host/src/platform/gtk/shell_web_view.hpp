#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "core/application_context.hpp"
#include "core/result.hpp"
#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

// The per-user profile directory: cookies, site data and the kept localStorage.
std::filesystem::path profileDirectory(const std::string& identifier);

struct ShellWebView {
  WebKitWebView* view = nullptr;
  // Why the profile directory cannot be written, if it cannot (the view
  // works, but keeps nothing); saying so is left to the caller.
  std::string profileProblem;
};

// The web view of the window "main": persistent profile under the user's data
// directory, the private origin and the top-level navigation guard.
Result<ShellWebView> createShellWebView(const ApplicationContext& context, const TestHooks* hooks);

}  // namespace helmark::gtk
