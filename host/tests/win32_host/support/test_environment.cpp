#include "support/test_environment.hpp"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/win32/text/utf16.hpp"

namespace helmark::win32::testing {
namespace {

std::wstring variable(const wchar_t* name) {
  wchar_t buffer[1024];
  const DWORD length = GetEnvironmentVariableW(name, buffer, std::size(buffer));
  if (length == 0 || length >= std::size(buffer)) {
    throw std::runtime_error("environment variable " + toUtf8(name) + " is not set; run scripts/test-windows.sh");
  }
  return std::wstring(buffer, length);
}

}  // namespace

std::wstring releaseHostPath() { return variable(L"HELMARK_WINDOWS_HOST"); }
std::wstring testHostPath() { return variable(L"HELMARK_WINDOWS_TEST_HOST"); }
std::wstring hostWithoutLoaderPath() { return variable(L"HELMARK_WINDOWS_HOST_WITHOUT_LOADER"); }
std::wstring installerPath() { return variable(L"HELMARK_WINDOWS_INSTALLER"); }
std::wstring iconDirectory() { return variable(L"HELMARK_ICON_DIR"); }
std::wstring openedLogPath() { return variable(L"HELMARK_OPENED_LOG"); }

std::wstring wide(const std::string& utf8) { return toUtf16(utf8); }

std::string readFile(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(20);
  }
  return true;
}

}  // namespace helmark::win32::testing
