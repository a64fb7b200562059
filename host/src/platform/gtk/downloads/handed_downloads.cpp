#include "platform/gtk/downloads/handed_downloads.hpp"

#include <utility>
#include <vector>

#include "core/handed_download.hpp"
#include "core/trusted_origin.hpp"
#include "generated/page_scripts.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr char kDownloadsWorld[] = "helmark-downloads";
constexpr char kHandlerName[] = "helmarkDownload";

}  // namespace

SignalConnection receiveHandedDownloads(WebKitWebView* view, const std::string& companyDomain,
                                        std::function<void(HandedDownload)> start) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  const std::vector<std::string> trusted = trustedUrlPatterns(companyDomain);
  addDocumentStartScript(content, page_scripts::download_world, ScriptFrames::All, kDownloadsWorld, trusted);
  addDocumentStartScript(content, page_scripts::download_notifier, ScriptFrames::All, nullptr, trusted);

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
