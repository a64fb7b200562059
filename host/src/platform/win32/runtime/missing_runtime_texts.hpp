#pragma once

#include <string_view>

namespace helmark::win32::missing_runtime {

// Everything the missing-runtime dialog says, in one place.
inline constexpr std::wstring_view kTitle = L"Error";
inline constexpr std::wstring_view kNotFound = L"Could not find the WebView2 Runtime.";
// Followed by the link, whose text is the download page's address.
inline constexpr std::wstring_view kDownloadLead = L"Make sure it is installed or download it from ";
inline constexpr std::wstring_view kOtherAccount =
    L"You may have it installed on another user account, but it is not available for this one.";
// The runtime's download page, as Microsoft publishes it.
inline constexpr std::wstring_view kDownloadUrl = L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

}  // namespace helmark::win32::missing_runtime
