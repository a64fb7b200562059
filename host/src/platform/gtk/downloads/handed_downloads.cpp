#include "platform/gtk/downloads/handed_downloads.hpp"

#include <utility>
#include <vector>

#include "core/handed_download.hpp"
#include "generated/page_scripts.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

constexpr char kDownloadsWorld[] = "helmark-downloads";
constexpr char kHandlerName[] = "helmarkDownload";

void addFrameScript(WebKitUserContentManager* content, std::string_view source, const char* world,
                    const std::vector<std::string>& allowed) {
  std::vector<const char*> list;
  for (const auto& pattern : allowed) list.push_back(pattern.c_str());
  list.push_back(nullptr);
  const std::string text(source);
  g_autoptr(WebKitUserScript) script =
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, list.data(), nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, list.data(), nullptr);
  webkit_user_content_manager_add_script(content, script);
}

}  // namespace

SignalConnection receiveHandedDownloads(WebKitWebView* view, const std::string& companyDomain,
                                        std::function<void(HandedDownload)> start) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  const std::vector<std::string> trusted = {"https://" + companyDomain + "/*", "https://*." + companyDomain + "/*"};
  addFrameScript(content, page_scripts::download_world, kDownloadsWorld, trusted);
  addFrameScript(content, page_scripts::download_notifier, nullptr, trusted);

  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandlerName, kDownloadsWorld);
  return SignalConnection::connect<void(WebKitUserContentManager*, WebKitJavascriptResult*)>(
      content, (std::string("script-message-received::") + kHandlerName).c_str(),
      [start = std::move(start), companyDomain](WebKitUserContentManager*, WebKitJavascriptResult* result) {
        JSCValue* message = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(message)) return;
        g_autofree char* text = jsc_value_to_string(message);
        Result<HandedDownload> handed = parseHandedDownload(text, companyDomain);
        if (!handed) {
          g_printerr("handed download refused: %s\n", handed.error().c_str());
          return;
        }
        start(std::move(*handed));
      });
}

}  // namespace helmark::gtk
