#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "WebView2.h"
#include "core/application_context.hpp"
#include "core/command_router.hpp"
#include "core/host_builder.hpp"
#include "core/host_events.hpp"
#include "core/notification_commands.hpp"
#include "core/result.hpp"
#include "platform/win32/opener/url_opener.hpp"
#include "platform/win32/web_view/com_callback.hpp"
#include "platform/win32/web_view/download_requests.hpp"
#include "platform/win32/web_view/permission_requests.hpp"
#include "platform/win32/web_view/web_message_bridge.hpp"
#include "platform/win32/web_view/webview2_loader.hpp"

namespace helmark::win32 {

// What the web view of the window "main" works with.
struct ShellWebViewSetup {
  HWND window = nullptr;
  const ApplicationContext* context = nullptr;
  const HostBuilder* builder = nullptr;
  WindowControls* windowControls = nullptr;
  NotificationService* notifications = nullptr;
  UrlLauncher launch;
  DevicePrompt devicePrompt;
  DownloadPrompt downloadPrompt;
  std::wstring downloadsFolder;
  // The per-user profile: cookies and web storage survive restarts.
  std::wstring userDataFolder;
};

// The one web view, filling the window's client area, on the shell page.
class ShellWebView {
 public:
  // Called once: the view shows the shell page, or why it could not be made.
  using Ready = std::function<void(Result<void>)>;

  // Creates the environment through the loader's entry point, then the
  // controller in the window; `ready` is called from the message loop.
  static std::unique_ptr<ShellWebView> start(WebView2Entry::CreateEnvironment createEnvironment,
                                             ShellWebViewSetup setup, Ready ready);
  ~ShellWebView();
  ShellWebView(const ShellWebView&) = delete;
  ShellWebView& operator=(const ShellWebView&) = delete;

  // Follows the window's client area (size and DPI changes).
  void fitToWindow();

 private:
  explicit ShellWebView(ShellWebViewSetup setup);
  HRESULT environmentCreated(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT controllerCreated(HRESULT result, ICoreWebView2Controller* controller);
  void addCommandGroups();
  void finish(Result<void> outcome);

  ShellWebViewSetup setup_;
  Ready ready_;
  CommandRouter router_;
  HostEvents events_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  std::unique_ptr<WebMessageBridge> bridge_;
};

// The per-user folder of the web view's profile for the product `identifier`.
Result<std::wstring> profileFolder(const std::string& identifier);

}  // namespace helmark::win32
