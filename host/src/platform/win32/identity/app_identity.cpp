#include "platform/win32/identity/app_identity.hpp"

#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cstdio>

#include "platform/win32/text/utf16.hpp"

namespace helmark::win32 {
namespace {

using Microsoft::WRL::ComPtr;

std::string failed(const char* what, HRESULT result) {
  char text[96];
  std::snprintf(text, sizeof(text), "%s: 0x%08lx", what, static_cast<unsigned long>(result));
  return text;
}

}  // namespace

Result<void> takeApplicationIdentity(std::string_view identifier) {
  const HRESULT taken = SetCurrentProcessExplicitAppUserModelID(toUtf16(identifier).c_str());
  if (FAILED(taken)) return Failure(failed("setting the application identity", taken));
  return {};
}

std::wstring currentApplicationIdentity() {
  PWSTR identity = nullptr;
  if (FAILED(GetCurrentProcessExplicitAppUserModelID(&identity)) || !identity) return {};
  std::wstring text = identity;
  CoTaskMemFree(identity);
  return text;
}

Result<void> writeShortcutWithIdentity(const std::wstring& shortcutPath, const std::wstring& targetPath,
                                       const std::wstring& identifier, const std::wstring& description) {
  ComPtr<IShellLinkW> link;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(link.GetAddressOf()));
  if (FAILED(result)) return Failure(failed("creating a shortcut", result));
  link->SetPath(targetPath.c_str());
  const std::size_t slash = targetPath.find_last_of(L"\\/");
  if (slash != std::wstring::npos) link->SetWorkingDirectory(targetPath.substr(0, slash).c_str());
  link->SetDescription(description.c_str());
  link->SetIconLocation(targetPath.c_str(), 0);

  ComPtr<IPropertyStore> properties;
  result = link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(properties.GetAddressOf()));
  if (FAILED(result)) return Failure(failed("the shortcut's properties", result));
  if (Result<void> written = writeIdentity(properties.Get(), identifier); !written) return written;

  ComPtr<IPersistFile> file;
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.GetAddressOf()));
  if (SUCCEEDED(result)) result = file->Save(shortcutPath.c_str(), TRUE);
  if (FAILED(result)) return Failure(failed("saving the shortcut", result));
  return {};
}

Result<void> writeIdentity(IPropertyStore* properties, const std::wstring& identifier) {
  PROPVARIANT value;
  HRESULT result = InitPropVariantFromString(identifier.c_str(), &value);
  if (FAILED(result)) return Failure(failed("the identity's value", result));
  result = properties->SetValue(PKEY_AppUserModel_ID, value);
  PropVariantClear(&value);
  if (SUCCEEDED(result)) result = properties->Commit();
  if (FAILED(result)) return Failure(failed("setting the shortcut's identity", result));
  return {};
}

Result<std::wstring> shortcutIdentity(const std::wstring& shortcutPath) {
  ComPtr<IShellLinkW> link;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(link.GetAddressOf()));
  ComPtr<IPersistFile> file;
  if (SUCCEEDED(result)) result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.GetAddressOf()));
  if (SUCCEEDED(result)) result = file->Load(shortcutPath.c_str(), STGM_READ);
  ComPtr<IPropertyStore> properties;
  if (SUCCEEDED(result))
    result = link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(properties.GetAddressOf()));
  if (FAILED(result)) return Failure(failed("reading the shortcut", result));
  PROPVARIANT value;
  PropVariantInit(&value);
  result = properties->GetValue(PKEY_AppUserModel_ID, &value);
  if (FAILED(result)) return Failure(failed("reading the shortcut's identity", result));
  std::wstring identity = value.vt == VT_LPWSTR && value.pwszVal ? value.pwszVal : L"";
  PropVariantClear(&value);
  if (identity.empty()) return Failure("the shortcut carries no identity");
  return identity;
}

}  // namespace helmark::win32
