#pragma once

#include "WebView2.h"
#include "core/shell_capability.hpp"
#include "platform/win32/opener/url_opener.hpp"

namespace helmark::win32 {

// No page opens a window of the host: each request is handled here, and a
// web address in the URL opener's scope goes to the user's browser.
void openNewWindowsInBrowser(ICoreWebView2* view, const ShellCapability& capability, UrlLauncher launch);

}  // namespace helmark::win32
