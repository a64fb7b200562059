#pragma once

#include <webkit2/webkit2.h>

#include "core/application_context.hpp"
#include "core/result.hpp"
#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

struct ShellWebView {
  WebKitWebView* view = nullptr;
  // Whether the profile directory can be written: when it cannot, the view
  // works but keeps nothing; saying so is left to the caller.
  Result<void> profileWritable;
};

// The web view of the window "main": persistent profile under the user's data
// directory, the private origin and the top-level navigation guard.
Result<ShellWebView> createShellWebView(const ApplicationContext& context, const TestHooks* hooks);

}  // namespace helmark::gtk
