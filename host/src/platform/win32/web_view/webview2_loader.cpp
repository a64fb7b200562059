/*
 * Finds the loader DLL beside the executable, takes its two entry points and asks it for the
 * installed runtime's version. Loading comes first, as the version query calls through the entry
 * it returns. Failures come back as readable text built from the system's error codes.
 */
#include "platform/win32/web_view/webview2_loader.hpp"

#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/com_callback.hpp"

namespace helmark::win32 {
namespace {

std::string systemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast; LocalFree releases it.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // Without a system text the length is 0 and the message stays empty, so code 99999 would read
  // "error 99999".
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : toUtf8(message);
}

Result<std::wstring> executableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return Failure("the program's own path: " + systemErrorText(GetLastError()));
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520, 1040) until the path fits with room to spare.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return Failure("the program's own path has no folder");
  // The separator is left out and the caller adds it: "C:\app\host.exe" gives "C:\app".
  return path.substr(0, slash);
}

}  // namespace

Result<WebView2Entry> loadWebView2Loader() {
  const Result<std::wstring> folder = executableFolder();
  if (!folder) return Failure(folder.error());
  const std::wstring path = *folder + L"\\" + kWebView2LoaderName;
  // A full path and the DLL's own folder only: a loader elsewhere on the
  // search path is never taken instead.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return Failure(toUtf8(path) + ": " + systemErrorText(GetLastError()));
  WebView2Entry entry;
  entry.createEnvironment = reinterpret_cast<WebView2Entry::CreateEnvironment>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  entry.availableVersion = reinterpret_cast<WebView2Entry::AvailableVersion>(
      reinterpret_cast<void*>(GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
  // Both entry points are required. On success the module handle is not released, which keeps
  // these pointers valid.
  if (!entry.createEnvironment || !entry.availableVersion) {
    FreeLibrary(module);
    return Failure(toUtf8(path) + " lacks the WebView2 loader's entry points");
  }
  return entry;
}

Result<std::wstring> availableRuntimeVersion(const WebView2Entry& entry) {
  CoTaskText version;
  const HRESULT found = entry.availableVersion(nullptr, version.out());
  // The system's message table also covers many HRESULT values, so the code is passed on
  // unchanged.
  if (FAILED(found)) return Failure("WebView2 Runtime is not installed: " + systemErrorText(static_cast<DWORD>(found)));
  if (version.empty()) return Failure("WebView2 Runtime is not installed");
  return std::wstring(version.get());
}

}  // namespace helmark::win32
