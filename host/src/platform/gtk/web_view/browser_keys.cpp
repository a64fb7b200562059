#include "platform/gtk/web_view/browser_keys.hpp"

#include <string_view>

#include "generated/page_scripts.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr char kKeysWorld[] = "helmark-keys";
constexpr char kKeysHandlerName[] = "helmarkKeys";

}  // namespace

BrowserKeys::BrowserKeys(WebKitWebView* view) : findBar_(view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  addDocumentStartScript(content, page_scripts::browser_keys, ScriptFrames::All, kKeysWorld);
  // The content manager outlives this. A find request is answered when the bar
  // closes, so that its document gives the keyboard back to the element that had it.
  requests_ = receiveScriptRequests(content, kKeysHandlerName, kKeysWorld,
                                    [this](JSCValue* message, std::shared_ptr<ScriptReply> reply) {
                                      if (!jsc_value_is_string(message)) return;
                                      g_autofree char* request = jsc_value_to_string(message);
                                      if (std::string_view(request) != "find") return;
                                      findBar_.open([reply = std::move(reply)] { reply->answer(true); });
                                    });
}

}  // namespace helmark::gtk
