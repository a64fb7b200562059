#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace helmark::win32::testing {

// Set by scripts/test-windows-host.sh, as Windows paths.
std::wstring releaseHostPath();  // HELMARK_WINDOWS_HOST
std::wstring testHostPath();     // HELMARK_WINDOWS_TEST_HOST
// HELMARK_WINDOWS_HOST_WITHOUT_LOADER: the test host in a folder with no WebView2Loader.dll
std::wstring hostWithoutLoaderPath();
std::wstring installerPath();  // HELMARK_WINDOWS_INSTALLER
std::wstring iconDirectory();  // HELMARK_ICON_DIR: the PNG images the icon is made of
std::wstring openedLogPath();  // HELMARK_OPENED_LOG: where the stand-in browser writes what it was given

// The product's identity constants in UTF-16.
std::wstring wide(const std::string& utf8);

std::string readFile(const std::wstring& path);

// Polls `condition` until it holds or `timeout` has passed; whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace helmark::win32::testing
