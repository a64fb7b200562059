#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "WebView2.h"
#include "core/command_router.hpp"
#include "core/host_builder.hpp"
#include "platform/win32/web_view/com_callback.hpp"

namespace helmark::win32 {

// The command bridge over the web view's message channel: the host's page
// scripts go in before the shell page's own (the bridge, the drag regions,
// then each service's in registration order); every message is checked for
// its sender by the router, and answers go back to the page as JSON texts.
class WebMessageBridge {
 public:
  WebMessageBridge(ICoreWebView2* view, const HostBuilder& builder, const CommandRouter& router);
  ~WebMessageBridge();
  WebMessageBridge(const WebMessageBridge&) = delete;
  WebMessageBridge& operator=(const WebMessageBridge&) = delete;

  void sendToChannel(long long channel, const nlohmann::json& message);

 private:
  HRESULT received(ICoreWebView2WebMessageReceivedEventArgs* args);
  void post(const std::string& text);

  ComPtr<ICoreWebView2> view_;
  const CommandRouter& router_;
  EventRegistrationToken token_{};
};

}  // namespace helmark::win32
