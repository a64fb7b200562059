#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

// What the framed back office needs of a browser for a working day: voice
// calls (media capture and WebRTC; the agent's permission is asked by
// `answerPermissionRequests`), spell-checking in the user's languages and
// English that leaves Chinese, Japanese and Korean text unmarked (its
// dictionary kept in `spellingDirectory`, see cjk_spelling.hpp), and a
// context menu without navigation. Call before the first page loads.
void enableBrowsingFeatures(const TestHooks* hooks, WebKitWebContext* webContext, WebKitWebView* view,
                            const std::filesystem::path& spellingDirectory);

}  // namespace helmark::gtk
