#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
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

// The answer to one message of a script of the host's own world: the promise
// that postMessage gave the script settles with it. Answered at most once;
// one never answered settles with null when it goes.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ScriptReply();
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  void answer(double number);
  void answer(bool yes);
  // Text, named apart so that a literal never becomes the boolean answer.
  void answerText(const std::string& text);

 private:
  void send(JSCValue* value);

  ScriptMessageReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
};

// Messages (any value) that scripts of `world` post to `handler`, each with
// its reply, to be answered now or later. Registered until the connection goes.
SignalConnection receiveScriptRequests(
    WebKitUserContentManager* content, const char* handler, const char* world,
    std::function<void(JSCValue* message, std::shared_ptr<ScriptReply> reply)> receive);

}  // namespace helmark::gtk
