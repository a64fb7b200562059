#pragma once

#include <windows.h>

#include <string>

#include "WebView2.h"
#include "core/result.hpp"

namespace helmark::win32 {

// The two entry points the program takes from WebView2Loader.dll, the
// runtime's redistributable loader shipped beside the executable (MinGW
// cannot link the SDK's static loader).
struct WebView2Entry {
  using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR browserFolder, PCWSTR userDataFolder,
                                                     ICoreWebView2EnvironmentOptions* options,
                                                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);
  using AvailableVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browserFolder, LPWSTR* version);

  CreateEnvironment createEnvironment = nullptr;
  AvailableVersion availableVersion = nullptr;
};

inline constexpr const wchar_t* kWebView2LoaderName = L"WebView2Loader.dll";

// Loads the loader from the executable's own folder, never from the search
// path; the loader stays loaded for the life of the process.
Result<WebView2Entry> loadWebView2Loader();

// The version of the runtime the loader would start; why none otherwise.
Result<std::wstring> availableRuntimeVersion(const WebView2Entry& entry);

}  // namespace helmark::win32
