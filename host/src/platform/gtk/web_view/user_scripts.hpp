#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

enum class ScriptFrames { TopOnly, All };

// A script run at document start, in `world` (null: the page's own world), in
// the frames chosen, on addresses that match `allowList` (empty: every one).
UserScriptPtr documentStartScript(std::string_view source, ScriptFrames frames, const char* world,
                                  const std::vector<std::string>& allowList = {});
void addDocumentStartScript(WebKitUserContentManager* content, std::string_view source, ScriptFrames frames,
                            const char* world, const std::vector<std::string>& allowList = {});

// Text messages that scripts of `world` post to `handler`
// (window.webkit.messageHandlers.<handler>.postMessage); the page's own world
// cannot reach it. Each is answered with null; anything but text is dropped.
// Registered until the connection goes.
SignalConnection receiveScriptMessages(WebKitUserContentManager* content, const char* handler, const char* world,
                                       std::function<void(const std::string& text)> receive);

}  // namespace helmark::gtk
