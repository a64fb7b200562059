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

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(retainObject(context)) {}

ScriptReply::~ScriptReply() {
  if (!reply_) return;
  g_autoptr(JSCValue) none = jsc_value_new_null(context_.get());
  send(none);
}

void ScriptReply::answer(double number) {
  g_autoptr(JSCValue) value = jsc_value_new_number(context_.get(), number);
  send(value);
}

void ScriptReply::answer(bool yes) {
  g_autoptr(JSCValue) value = jsc_value_new_boolean(context_.get(), yes);
  send(value);
}

void ScriptReply::answerText(const std::string& text) {
  g_autoptr(JSCValue) value = jsc_value_new_string(context_.get(), text.c_str());
  send(value);
}

void ScriptReply::send(JSCValue* value) {
  if (!reply_) return;
  webkit_script_message_reply_return_value(reply_.get(), value);
  reply_.reset();
}

SignalConnection receiveScriptRequests(
    WebKitUserContentManager* content, const char* handler, const char* world,
    std::function<void(JSCValue* message, std::shared_ptr<ScriptReply> reply)> receive) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler, world);
  return SignalConnection::connect<gboolean(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*)>(
      content, (std::string("script-message-with-reply-received::") + handler).c_str(),
      [receive = std::move(receive)](WebKitUserContentManager*, JSCValue* message,
                                     WebKitScriptMessageReply* reply) -> gboolean {
        receive(message, std::make_shared<ScriptReply>(reply, jsc_value_get_context(message)));
        return TRUE;
      });
}

SignalConnection receiveScriptMessages(WebKitUserContentManager* content, const char* handler, const char* world,
                                       std::function<void(const std::string& text)> receive) {
  return receiveScriptRequests(content, handler, world,
                               [receive = std::move(receive)](JSCValue* message, std::shared_ptr<ScriptReply>) {
                                 if (!jsc_value_is_string(message)) return;
                                 g_autofree char* text = jsc_value_to_string(message);
                                 receive(text);
                               });
}

}  // namespace helmark::gtk
