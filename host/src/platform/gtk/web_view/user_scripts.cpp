#include "platform/gtk/web_view/user_scripts.hpp"

#include <utility>

namespace helmark::gtk {

UserScriptPtr documentStartScript(std::string_view source, ScriptFrames frames, const char* world,
                                  const std::vector<std::string>& allowList) {
  std::vector<const char*> patterns;
  for (const auto& pattern : allowList) patterns.push_back(pattern.c_str());
  patterns.push_back(nullptr);
  const std::string text(source);
  const auto where =
      frames == ScriptFrames::TopOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  const char* const* allowed = allowList.empty() ? nullptr : patterns.data();
  return UserScriptPtr(
      world
          ? webkit_user_script_new_for_world(text.c_str(), where, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             allowed, nullptr)
          : webkit_user_script_new(text.c_str(), where, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr));
}

void addDocumentStartScript(WebKitUserContentManager* content, std::string_view source, ScriptFrames frames,
                            const char* world, const std::vector<std::string>& allowList) {
  if (source.empty()) return;
  webkit_user_content_manager_add_script(content, documentStartScript(source, frames, world, allowList).get());
}

SignalConnection receiveScriptMessages(WebKitUserContentManager* content, const char* handler, const char* world,
                                       std::function<void(const std::string& text)> receive) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler, world);
  return SignalConnection::connect<gboolean(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*)>(
      content, (std::string("script-message-with-reply-received::") + handler).c_str(),
      [receive = std::move(receive)](WebKitUserContentManager*, JSCValue* message,
                                     WebKitScriptMessageReply* reply) -> gboolean {
        if (jsc_value_is_string(message)) {
          g_autofree char* text = jsc_value_to_string(message);
          receive(text);
        }
        g_autoptr(JSCValue) answer = jsc_value_new_null(jsc_value_get_context(message));
        webkit_script_message_reply_return_value(reply, answer);
        return TRUE;
      });
}

}  // namespace helmark::gtk
