// WebView2Loader.dll for the host under test: the loader's two entry points
// over the stand-in runtime. As the real loader, it finds a runtime only
// where the runtime's installer recorded one (the registry values a test
// sets or clears), and completes from the host's message loop.

#include <windows.h>

#include <cwchar>

#include "webview2_standin/environment.hpp"
#include "platform/win32/runtime/runtime_registry.hpp"

namespace {

using namespace helmark::win32;

bool runtimeRecorded() {
  if (!findWebViewRuntime()) return false;
  standin::runtimeSetup().completeImmediately = false;
  return true;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                             ICoreWebView2EnvironmentOptions* options,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!runtimeRecorded()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return standin::createCoreWebView2EnvironmentWithOptions(browserExecutableFolder, userDataFolder, options, handler);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* version) {
  if (!version) return E_POINTER;
  *version = nullptr;
  if (!runtimeRecorded()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return standin::getAvailableCoreWebView2BrowserVersionString(browserExecutableFolder, version);
}
