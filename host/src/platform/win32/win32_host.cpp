// The Win32 host: the WebView2 runtime must be there (the loader beside the
// program says so), then the window "main" with its web view on the shell
// page runs until it is closed.

#include <windows.h>
#include <objbase.h>

#include <iostream>
#include <memory>

#include "platform/host_platform.hpp"
#include "platform/win32/identity/app_identity.hpp"
#include "platform/win32/notifications/unavailable_notifications.hpp"
#include "platform/win32/opener/url_opener.hpp"
#include "platform/win32/runtime/missing_runtime_dialog.hpp"
#include "platform/win32/test_hooks.hpp"
#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/shell_web_view.hpp"
#include "platform/win32/web_view/webview2_loader.hpp"
#include "platform/win32/window/main_window.hpp"
#include "platform/win32/window/win32_window_controls.hpp"

namespace helmark::platform {
namespace {

int failStartup(const std::string& why) {
  std::cerr << "Failed to setup app: " << why << std::endl;
  return kExitStartupFailure;
}

// The dialog's link goes to the browser under the URL opener's scope, as any
// address the host opens.
void openFromDialog(const ApplicationContext& context, std::wstring_view address) {
  const Result<void> opened =
      win32::openExternalUrl(context.capability ? *context.capability : shellCapability(), win32::toUtf8(address));
  if (!opened) std::cerr << "opening " << win32::toUtf8(address) << ": " << opened.error() << std::endl;
}

// The loader beside the program, and a runtime it can start.
Result<win32::WebView2Entry> findRuntime() {
  Result<win32::WebView2Entry> entry = win32::loadWebView2Loader();
  if (!entry) return entry;
  if (const Result<std::wstring> version = win32::availableRuntimeVersion(*entry); !version)
    return Failure(version.error());
  return entry;
}

int runMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return kExitClosed;
}

int runWindow(const HostBuilder& builder, const ApplicationContext& context, const win32::WebView2Entry& entry) {
  win32::ShellWebView* web = nullptr;
  auto hook = [&web](HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     win32::WindowCommands& commands) -> std::optional<LRESULT> {
    if (auto answered = win32::handleTestHookMessage(window, message, wParam, lParam, commands)) return answered;
    if (message == WM_SIZE && web) web->fitToWindow();
    return std::nullopt;
  };
  auto window = win32::MainWindow::create(context.configuration.windows.front(), GetModuleHandleW(nullptr), hook);
  if (!window) return failStartup(window.error());

  const Result<std::wstring> profile = win32::profileFolder(context.configuration.identifier);
  if (!profile) return failStartup(profile.error());
  const Result<std::wstring> downloads = win32::downloadsFolder();
  if (!downloads) std::cerr << "downloads: " << downloads.error() << std::endl;

  const HWND handle = (*window)->handle();
  win32::Win32WindowControls controls(handle);
  win32::UnavailableNotifications notifications;
  int status = kExitClosed;
  win32::ShellWebViewSetup setup{
      .window = handle,
      .context = &context,
      .builder = &builder,
      .windowControls = &controls,
      .notifications = &notifications,
      .launch = win32::launchWithShell,
      .devicePrompt = win32::taskDialogDevicePrompt(handle),
      .downloadPrompt = win32::taskDialogDownloadPrompt(handle),
      .downloadsFolder = downloads ? *downloads : std::wstring(),
      .userDataFolder = *profile,
  };
  auto view = win32::ShellWebView::start(entry.createEnvironment, std::move(setup), [&](Result<void> ready) {
    if (ready) return;
    status = failStartup(ready.error());
    DestroyWindow(handle);
  });
  web = view.get();
  if (status == kExitClosed) (*window)->show();
  const int looped = runMessageLoop();
  web = nullptr;
  view.reset();
  return status == kExitClosed ? looped : status;
}

}  // namespace

int runHost(const HostBuilder& builder, const ApplicationContext& context, int, char**) {
  // The web view and the shell's address handlers are COM objects; they want
  // a single-threaded apartment and no DDE.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // Before any window: the taskbar groups the window, and the system shows
  // the program's notifications, under this identity.
  if (const Result<void> identity = win32::takeApplicationIdentity(context.configuration.identifier); !identity)
    std::cerr << "application identity: " << identity.error() << std::endl;

  int status = kExitClosed;
  if (const Result<win32::WebView2Entry> entry = findRuntime(); !entry) {
    const Result<void> shown =
        win32::showMissingRuntimeDialog([&context](std::wstring_view address) { openFromDialog(context, address); });
    if (!shown) std::cerr << "the missing-runtime dialog: " << shown.error() << std::endl;
    status = failStartup(entry.error());
  } else if (context.configuration.windows.empty()) {
    status = failStartup("the configuration defines no window");
  } else {
    status = runWindow(builder, context, *entry);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}

}  // namespace helmark::platform
