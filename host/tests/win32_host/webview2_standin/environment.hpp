// Stands in for the runtime's environment (ICoreWebView2Environment) and for
// the two entry points of the loader, WebView2Loader.dll, that create it and
// name the installed runtime; with what the runtime is set to answer.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "webview2_standin/event_handlers.hpp"
#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

// What the stand-in runtime answers; resetRuntime() restores these defaults.
struct RuntimeSetup {
  // The installed runtime's version; empty when none is installed: both
  // entry points then fail with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
  std::wstring installedVersion = L"131.0.2903.70";
  // Returned by the create call itself, the handler never called (the
  // loader's answer to a folder it cannot use, say).
  HRESULT creationRefused = S_OK;
  // Handed to the environment's completion handler instead of an environment
  // (a browser process that did not start).
  HRESULT environmentFailure = S_OK;
  // Handed to the controller's completion handler instead of a controller.
  HRESULT controllerFailure = S_OK;
  // Completion handlers (environment, controller, document scripts, script
  // results) are called before the call that started them returns; with
  // false they are posted to the calling thread and run from its message
  // loop, as the runtime does.
  bool completeImmediately = true;
};

RuntimeSetup& runtimeSetup();
// The defaults again, and the record of calls cleared.
void resetRuntime();

// One call of the create entry point, as the loader saw it.
struct EnvironmentRequest {
  std::optional<std::wstring> browserExecutableFolder;
  std::optional<std::wstring> userDataFolder;
  // What the loader read from the options object, when one was given.
  bool optionsGiven = false;
  std::wstring additionalBrowserArguments;
  std::wstring language;
  std::wstring targetCompatibleBrowserVersion;
  bool allowSingleSignOnUsingOSPrimaryAccount = false;
  // Returned, or handed to the completion handler.
  HRESULT result = S_OK;
};

std::vector<EnvironmentRequest> environmentRequests();
std::size_t versionQueries();

// The loader's CreateCoreWebView2EnvironmentWithOptions.
HRESULT STDAPICALLTYPE createCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
// The loader's GetAvailableCoreWebView2BrowserVersionString.
HRESULT STDAPICALLTYPE getAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder,
                                                                    LPWSTR* versionInfo);

// Runs a completion now or from the calling thread's message loop, as set
// in RuntimeSetup::completeImmediately.
void deliverCompletion(std::function<void()> completion);

class StandInEnvironment final : public StandInObject<NotImplemented_ICoreWebView2Environment>,
                                 public Tracked<StandInEnvironment> {
 public:
  StandInEnvironment(std::wstring version, std::optional<std::wstring> userDataFolder);

  const std::wstring& version() const { return version_; }
  const std::optional<std::wstring>& userDataFolder() const { return userDataFolder_; }
  // The windows the glue asked controllers for, in order.
  const std::vector<HWND>& controllerParents() const { return controllerParents_; }
  std::size_t responsesCreated() const { return responsesCreated_; }

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                      LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override;
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                                           EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) override;

 private:
  std::wstring version_;
  std::optional<std::wstring> userDataFolder_;
  std::vector<HWND> controllerParents_;
  std::size_t responsesCreated_ = 0;
  EventHandlers<ICoreWebView2NewBrowserVersionAvailableEventHandler> newBrowserVersionAvailable_;
};

}  // namespace helmark::win32::standin
