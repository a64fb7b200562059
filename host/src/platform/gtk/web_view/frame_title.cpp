#include "platform/gtk/web_view/frame_title.hpp"

#include "generated/page_scripts.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr char kTitleWorld[] = "helmark-title";
constexpr char kTitleHandlerName[] = "helmarkTitle";

}  // namespace

FrameTitleWatch::FrameTitleWatch(WebKitWebView* view, std::function<void(const std::string& title)> tell) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  addDocumentStartScript(content, page_scripts::frame_title, ScriptFrames::All, kTitleWorld);
  // The content manager outlives this. The text goes on as JSON, which takes UTF-8 only.
  messages_ = receiveScriptMessages(content, kTitleHandlerName, kTitleWorld,
                                    [tell = std::move(tell)](const std::string& title) {
                                      if (g_utf8_validate(title.data(), static_cast<gssize>(title.size()), nullptr)) {
                                        tell(title);
                                      }
                                    });
}

}  // namespace helmark::gtk
