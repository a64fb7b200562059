#include "platform/win32/runtime/missing_runtime_dialog.hpp"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/win32/runtime/missing_runtime_texts.hpp"

namespace helmark::win32 {
namespace {

// Three paragraphs; the second ends in the link to the download page, which
// shows its own address.
std::wstring dialogContent() {
  using namespace missing_runtime;
  const std::wstring url(kDownloadUrl);
  return std::wstring(kNotFound) + L"\n\n" + std::wstring(kDownloadLead) + L"<a href=\"" + url + L"\">" + url +
         L"</a>\n\n" + std::wstring(kOtherAccount);
}

}  // namespace

Result<void> showMissingRuntimeDialog(const std::function<void(std::wstring_view address)>& openLink) {
  const std::wstring title(missing_runtime::kTitle);
  const std::wstring content = dialogContent();

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = nullptr;
  config.hInstance = GetModuleHandleW(nullptr);
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = content.c_str();
  config.pfCallback = [](HWND, UINT notification, WPARAM, LPARAM lParam, LONG_PTR data) -> HRESULT {
    if (notification == TDN_HYPERLINK_CLICKED) {
      (*reinterpret_cast<const std::function<void(std::wstring_view)>*>(data))(
          reinterpret_cast<const wchar_t*>(lParam));
    }
    return S_OK;
  };
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&openLink);
  const HRESULT shown = TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
  if (FAILED(shown)) return Failure("the task dialog failed (HRESULT " + std::to_string(shown) + ")");
  return {};
}

}  // namespace helmark::win32
