#include "platform/gtk/web_view/browser_keys.hpp"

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
  // The content manager outlives this.
  requests_ = receiveScriptMessages(content, kKeysHandlerName, kKeysWorld, [this](const std::string& request) {
    if (request == "find") findBar_.open();
  });
}

}  // namespace helmark::gtk
