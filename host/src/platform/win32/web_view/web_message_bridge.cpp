#include "platform/win32/web_view/web_message_bridge.hpp"

#include <memory>

#include "core/private_origin_url.hpp"
#include "core/web_message_envelope.hpp"
#include "generated/page_scripts.hpp"
#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/private_origin.hpp"

namespace helmark::win32 {
namespace {

void addDocumentScript(ICoreWebView2* view, std::string_view script) {
  view->AddScriptToExecuteOnDocumentCreated(toUtf16(script).c_str(), nullptr);
}

}  // namespace

WebMessageBridge::WebMessageBridge(ICoreWebView2* view, const HostBuilder& builder, const CommandRouter& router)
    : view_(view), router_(router) {
  // The runtime adds them in this order and runs them so, before any of the
  // document's own scripts.
  addDocumentScript(view, page_scripts::bridge_world);
  addDocumentScript(view, page_scripts::bridge_client);
  addDocumentScript(view, page_scripts::drag_region);
  for (const auto& service : builder.services()) addDocumentScript(view, service.pageScript);
  view->add_WebMessageReceived(
      makeCallback<ICoreWebView2WebMessageReceivedEventHandler>(
          IID_ICoreWebView2WebMessageReceivedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return received(args); })
          .Get(),
      &token_);
}

WebMessageBridge::~WebMessageBridge() { view_->remove_WebMessageReceived(token_); }

HRESULT WebMessageBridge::received(ICoreWebView2WebMessageReceivedEventArgs* args) {
  CoTaskText source;
  CoTaskText message;
  if (FAILED(args->get_Source(source.out()))) return S_OK;
  // A message that is not a text is no request.
  if (FAILED(args->TryGetWebMessageAsString(message.out()))) return S_OK;
  const std::string text = toUtf8(message.get());
  const std::optional<long long> id = bridgeRequestId(text);
  if (!id) return S_OK;  // nothing to answer to
  // Only the shell page, the top document on the private origin, counts as local content.
  const CommandOrigin origin{"main", isUrlOnOrigin(toUtf8(source.get()), kPrivateOrigin)};
  router_.dispatch(origin, text, [this, id = *id](CommandResult result) { post(bridgeAnswerEnvelope(id, result)); });
  return S_OK;
}

void WebMessageBridge::sendToChannel(long long channel, const nlohmann::json& message) {
  post(bridgeChannelEnvelope(channel, message));
}

void WebMessageBridge::post(const std::string& text) {
  // Only to the shell page: a document elsewhere in the top frame gets nothing.
  CoTaskText current;
  if (FAILED(view_->get_Source(current.out())) || !isUrlOnOrigin(toUtf8(current.get()), kPrivateOrigin)) return;
  view_->PostWebMessageAsString(toUtf16(text).c_str());
}

}  // namespace helmark::win32
