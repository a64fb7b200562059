/*
 * Builds the web view in asynchronous steps and connects it to the host's services. `start`
 * requests the environment, whose completion requests the controller, whose completion sets up the
 * handlers, bridge and commands and then navigates to the shell page. A failure at any of these
 * steps ends in `finish`, which reports the outcome once. The handlers and scripts must be in
 * place before the navigation, since the first page already depends on them.
 */
#include "platform/win32/web_view/shell_web_view.hpp"

#include <shlobj.h>

#include <utility>

#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/asset_responses.hpp"
#include "platform/win32/web_view/new_window_requests.hpp"
#include "platform/win32/web_view/private_origin.hpp"
#include "platform/win32/web_view/process_failures.hpp"
#include "platform/win32/web_view/web_view_settings.hpp"

namespace helmark::win32 {
namespace {

// Eight hex digits with leading zeros, the usual way to write these codes: E_FAIL gives
// "0x80004005".
std::string hresultText(HRESULT result) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(result));
  return text;
}

}  // namespace

std::unique_ptr<ShellWebView> ShellWebView::start(WebView2Entry::CreateEnvironment createEnvironment,
                                                  ShellWebViewSetup setup, Ready ready) {
  std::unique_ptr<ShellWebView> web(new ShellWebView(std::move(setup)));
  web->ready_ = std::move(ready);
  // The completion callbacks hold this plain pointer, so the caller must keep the returned object
  // alive while creation is under way.
  ShellWebView* self = web.get();
  const HRESULT started = createEnvironment(nullptr, self->setup_.userDataFolder.c_str(), nullptr,
                                            makeCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                                                IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                                [self](HRESULT result, ICoreWebView2Environment* environment) {
                                                  return self->environmentCreated(result, environment);
                                                })
                                                .Get());
  // An immediate failure calls `ready` here, before the caller has received the object.
  if (FAILED(started)) self->finish(Failure("the web view's environment: " + hresultText(started)));
  return web;
}

// `router_` reads the capability through `setup_`, which works because `setup_` is declared first
// and so initialised first. The context and its capability must not be null.
ShellWebView::ShellWebView(ShellWebViewSetup setup) : setup_(std::move(setup)), router_(*setup_.context->capability) {}

// The bridge goes first, since its destructor removes its message handler from the view; the
// controller is closed after that.
ShellWebView::~ShellWebView() {
  bridge_.reset();
  if (controller_) controller_->Close();
}

HRESULT ShellWebView::environmentCreated(HRESULT result, ICoreWebView2Environment* environment) {
  if (FAILED(result) || !environment) {
    // A success code with a null pointer is reported as E_POINTER, so the message never shows a
    // success code as the reason.
    finish(Failure("the web view's environment: " + hresultText(FAILED(result) ? result : E_POINTER)));
    return S_OK;
  }
  environment_ = environment;
  const HRESULT started = environment->CreateCoreWebView2Controller(
      setup_.window,
      makeCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
          IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
          [this](HRESULT done, ICoreWebView2Controller* controller) { return controllerCreated(done, controller); })
          .Get());
  if (FAILED(started)) finish(Failure("the web view: " + hresultText(started)));
  return S_OK;
}

HRESULT ShellWebView::controllerCreated(HRESULT result, ICoreWebView2Controller* controller) {
  if (FAILED(result) || !controller) {
    finish(Failure("the web view: " + hresultText(FAILED(result) ? result : E_POINTER)));
    return S_OK;
  }
  controller_ = controller;
  if (FAILED(controller->get_CoreWebView2(&view_)) || !view_) {
    finish(Failure("the web view has no content"));
    return S_OK;
  }
  const ApplicationContext& context = *setup_.context;
  applyWindowSettings(controller, view_.Get());
  // Has to be registered before the navigation below, because the shell page's address is served
  // from the embedded assets.
  answerFromEmbeddedAssets(view_.Get(), environment_.Get(), context);
  // The bridge refers to `router_`, which is still without groups here; they are added next,
  // before a page can send commands.
  bridge_ = std::make_unique<WebMessageBridge>(view_.Get(), *setup_.builder, router_);
  addCommandGroups();
  openNewWindowsInBrowser(view_.Get(), *context.capability, setup_.launch);
  answerPermissionRequests(view_.Get(), context.settings.companyDomain, setup_.devicePrompt);
  handleDownloads(view_.Get(), setup_.downloadsFolder, setup_.downloadPrompt);
  reloadAfterProcessFailures(view_.Get());
  // Resizes that came before the controller existed had no effect, so the bounds are set here
  // before the view is shown.
  fitToWindow();
  controller->put_IsVisible(TRUE);
  // Success means that the navigation was accepted, not that the page has loaded; `ready`
  // therefore reports success before the page is complete.
  const HRESULT navigated = view_->Navigate(kShellPageUrl);
  if (FAILED(navigated)) {
    finish(Failure("loading the shell page: " + hresultText(navigated)));
    return S_OK;
  }
  finish({});
  return S_OK;
}

void ShellWebView::addCommandGroups() {
  const ShellCapability& capability = *setup_.context->capability;
  // Looks up `bridge_` at the time of each call, so it must not run once the bridge is gone.
  auto sendToChannel = [this](long long channel, const nlohmann::json& message) {
    bridge_->sendToChannel(channel, message);
  };
  router_.addGroup("window", windowCommandHandler(*setup_.windowControls));
  router_.addGroup("opener", urlOpenerCommandHandler(
                                 capability, [launch = setup_.launch](const std::string& url, CommandReply reply) {
                                   // The page gets a JSON null when the launch worked and the
                                   // launcher's error text when it did not.
                                   const Result<void> opened = launch(toUtf16(url));
                                   reply(opened ? CommandResult(nullptr) : CommandResult(Failure(opened.error())));
                                 }));
  router_.addGroup("notification", notificationCommandHandler(*setup_.notifications));
  router_.addGroup("event", events_.commandHandler(sendToChannel));
}

void ShellWebView::fitToWindow() {
  // The window may be resized while the view is still being created; controllerCreated catches up
  // later.
  if (!controller_) return;
  RECT client{};
  GetClientRect(setup_.window, &client);
  controller_->put_Bounds(client);
}

void ShellWebView::finish(Result<void> outcome) {
  if (!ready_) return;
  // The callback is moved out and the member cleared before the call, so a second outcome, even
  // one raised from within the callback, finds nothing to call.
  Ready ready = std::move(ready_);
  ready_ = nullptr;
  ready(std::move(outcome));
}

Result<std::wstring> profileFolder(const std::string& identifier) {
  PWSTR path = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path);
  std::wstring base = SUCCEEDED(found) && path ? path : L"";
  CoTaskMemFree(path);
  if (base.empty()) return Failure("the local application data folder is unknown");
  // Builds the path without creating the folders below the base: the identifier "demo" gives
  // "demo\WebView2" under the local application data folder.
  return base + L"\\" + toUtf16(identifier) + L"\\WebView2";
}

}  // namespace helmark::win32
