#include "platform/gtk/bridge/command_bridge.hpp"

#include <memory>

#include "generated/page_scripts.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/private_scheme.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr const char* kBridgeWorld = "helmark-bridge";
constexpr const char* kHandlerName = "helmarkHost";

// A page's command waiting for its answer, which it gets once. One that is let
// go unanswered gets an error then, so no promise in the page stays pending.
class PendingAnswer {
 public:
  PendingAnswer(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(retainObject(context)) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() { answer(Failure(kNotAnswered)); }

  void answer(const CommandResult& result) {
    if (!reply_) return;
    g_autoptr(JSCValue) value = jsc_value_new_string(context_.get(), bridgeAnswerText(result).c_str());
    webkit_script_message_reply_return_value(reply_.get(), value);
    reply_.reset();
  }

 private:
  static constexpr char kNotAnswered[] = "command not answered";

  ScriptMessageReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
};

}  // namespace

CommandBridge::CommandBridge(WebKitWebView* view, const HostBuilder& builder, const CommandRouter& router)
    : view_(view), router_(router) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // The bridge world listens before any page script can send; then the client,
  // the toolkit's drag regions and the services' scripts in registration order.
  addDocumentStartScript(content, page_scripts::bridge_world, ScriptFrames::TopOnly, kBridgeWorld);
  addDocumentStartScript(content, page_scripts::bridge_client, ScriptFrames::TopOnly, nullptr);
  addDocumentStartScript(content, page_scripts::drag_region, ScriptFrames::TopOnly, nullptr);
  for (const auto& service : builder.services())
    addDocumentStartScript(content, service.pageScript, ScriptFrames::TopOnly, nullptr);

  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, kBridgeWorld);
  // The content manager lives as long as the view, which outlives the bridge.
  messages_ = SignalConnection::connect<gboolean(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*)>(
      content, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
      [this](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply) -> gboolean {
        // Only the shell page, the top document on the private origin, counts as local content.
        CommandOrigin origin{"main", isPrivateOriginUrl(webkit_web_view_get_uri(view_))};
        std::string text;
        if (jsc_value_is_string(message)) {
          g_autofree char* chars = jsc_value_to_string(message);
          text = chars;
        }
        auto pending = std::make_shared<PendingAnswer>(reply, jsc_value_get_context(message));
        router_.dispatch(origin, text, [pending](CommandResult result) { pending->answer(result); });
        return TRUE;
      });
}

void CommandBridge::sendToChannel(long long channel, const nlohmann::json& message) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "channel", g_variant_new_int64(channel));
  const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(text.c_str()));
  // Arguments travel as values; no code is built from the message.
  webkit_web_view_call_async_javascript_function(view_, "window.__helmarkDeliver?.(channel, message);", -1,
                                                 g_variant_builder_end(&arguments), kBridgeWorld, nullptr, nullptr,
                                                 nullptr, nullptr);
}

}  // namespace helmark::gtk
