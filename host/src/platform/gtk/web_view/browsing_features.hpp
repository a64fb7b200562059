#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

// What the framed back office needs of a browser for a working day: voice
// calls (media capture and WebRTC; the agent's permission is asked by
// `answerPermissionRequests`), spell-checking in the user's languages and
// English, and a context menu without navigation. Call before the first page loads.
void enableBrowsingFeatures(const TestHooks* hooks, WebKitWebContext* webContext, WebKitWebView* view);

}  // namespace helmark::gtk
