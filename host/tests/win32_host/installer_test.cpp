// The installer as an IT department hands it out, run silently in the test's
// Wine prefix: what a per-user install adds, what its uninstaller takes away,
// and the process identity its shortcut carries.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <propsys.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/identity/app_identity.hpp"
#include "support/runtime_registry_state.hpp"
#include "support/test_environment.hpp"

namespace helmark::win32::testing {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kIdentity = L"com.veltrix.helmark.desktop";
constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.veltrix.helmark.desktop";

fs::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
  fs::path folder = path ? path : L"";
  CoTaskMemFree(path);
  return folder;
}

fs::path installFolder() { return knownFolder(FOLDERID_LocalAppData) / L"Programs" / L"helmark-desktop"; }
fs::path shortcutPath() { return knownFolder(FOLDERID_Programs) / L"琪羽SDK客服工作台.lnk"; }
fs::path profileFolder() { return knownFolder(FOLDERID_LocalAppData) / kIdentity; }

// Runs a command line to its end; its exit status.
std::optional<DWORD> runToEnd(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "could not start " << fs::path(commandLine).string() << " (error " << GetLastError() << ")";
    return std::nullopt;
  }
  std::optional<DWORD> status;
  if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    status = code;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return status;
}

std::optional<std::wstring> uninstallValue(const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

bool uninstallKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::vector<std::wstring> filesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

// Where a shortcut leads.
std::wstring shortcutTarget(const fs::path& shortcut) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return {};
  std::wstring target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
      target = path;
    file->Release();
  }
  link->Release();
  return target;
}

class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    removeInstall();
  }
  void TearDown() override {
    removeInstall();
    CoUninitialize();
  }
  static void removeInstall() {
    std::error_code ignored;
    fs::remove_all(installFolder(), ignored);
    fs::remove(shortcutPath(), ignored);
    fs::remove_all(profileFolder(), ignored);
    RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  }
};

TEST_F(Installer, InstallsForTheUserAndItsUninstallerTakesAllOfItAwayButTheProfile) {
  RuntimeRegistryState registry;
  registry.setUserVersion(L"120.0.2210.91");

  ASSERT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S"), 0u);

  const std::wstring program = (installFolder() / L"helmark-desktop.exe").wstring();
  // The program's files, and the uninstaller, in the user's programs folder.
  EXPECT_EQ(filesIn(installFolder()),
            (std::vector<std::wstring>{L"WebView2Loader-LICENSE.txt", L"WebView2Loader-NOTICE.txt",
                                       L"WebView2Loader.dll", L"helmark-desktop.exe", L"uninstall.exe"}));

  // The Start-menu shortcut starts the program. (Wine keeps no properties in
  // shortcut files, so the identity it carries is tested on its own below.)
  ASSERT_TRUE(fs::exists(shortcutPath())) << shortcutPath().string();
  EXPECT_EQ(shortcutTarget(shortcutPath()), program);

  // An entry in the user's installed programs.
  struct Value {
    const wchar_t* name;
    std::wstring expected;
  };
  for (const Value& v : {Value{L"DisplayName", L"琪羽SDK客服工作台"}, Value{L"DisplayVersion", L"1.0.0"},
                         Value{L"Publisher", L"Veltrix"}, Value{L"DisplayIcon", program + L",0"},
                         Value{L"InstallLocation", installFolder().wstring()},
                         Value{L"UninstallString", L"\"" + (installFolder() / L"uninstall.exe").wstring() + L"\""}}) {
    EXPECT_EQ(uninstallValue(v.name), v.expected) << fs::path(v.name).string();
  }

  // The agent has signed in meanwhile: the web profile has data.
  fs::create_directories(profileFolder() / L"WebView2");
  std::ofstream(profileFolder() / L"WebView2" / L"Cookies") << "session";

  // The silent uninstall runs from a copy of itself and ends on its own.
  ASSERT_EQ(runToEnd(L"\"" + (installFolder() / L"uninstall.exe").wstring() + L"\" /S"), 0u);
  EXPECT_TRUE(waitUntil([] { return !fs::exists(installFolder()); }, std::chrono::seconds(30)))
      << "left behind: " << filesIn(installFolder()).size() << " files";
  EXPECT_FALSE(fs::exists(shortcutPath()));
  EXPECT_FALSE(uninstallKeyExists());
  EXPECT_TRUE(fs::exists(profileFolder() / L"WebView2" / L"Cookies")) << "the agent's data stays unless asked";
}

TEST_F(Installer, WithoutTheRuntimeInstallsNothingAndFails) {
  RuntimeRegistryState registry;  // no runtime recorded
  EXPECT_EQ(runToEnd(L"\"" + installerPath() + L"\" /S"), 101u);
  EXPECT_EQ(filesIn(installFolder()), std::vector<std::wstring>{});
  EXPECT_FALSE(fs::exists(shortcutPath()));
  EXPECT_FALSE(uninstallKeyExists());
}

// A property store that records what is written into it.
class RecordedProperties : public IPropertyStore {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyStore)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY, PROPVARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) override {
    if (committed) return E_UNEXPECTED;
    keys.push_back(key);
    values.push_back(value.vt == VT_LPWSTR && value.pwszVal ? value.pwszVal : L"<not a text>");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Commit() override {
    committed = true;
    return S_OK;
  }

  std::vector<PROPERTYKEY> keys;
  std::vector<std::wstring> values;
  bool committed = false;
};

TEST(ShortcutIdentity, TheIdentityIsTheShortcutsApplicationIdAndIsCommitted) {
  // System.AppUserModel.ID: {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5.
  const PROPERTYKEY applicationId{{0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};
  RecordedProperties properties;
  ASSERT_TRUE(writeIdentity(&properties, kIdentity));
  ASSERT_EQ(properties.keys.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(properties.keys[0].fmtid, applicationId.fmtid));
  EXPECT_EQ(properties.keys[0].pid, applicationId.pid);
  EXPECT_EQ(properties.values[0], kIdentity);
  EXPECT_TRUE(properties.committed);
}

}  // namespace
}  // namespace helmark::win32::testing
