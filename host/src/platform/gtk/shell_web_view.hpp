#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/application_context.hpp"
#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

// The web view of the window "main": persistent profile under the user's data
// directory, the private origin, the top-level navigation guard and recovery
// from a crashed web process. Returns null with `error` set on failure.
WebKitWebView* createShellWebView(const ApplicationContext& context, const TestHooks* hooks, std::string& error);

}  // namespace helmark::gtk
