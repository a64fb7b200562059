#pragma once

#include "WebView2.h"

namespace helmark::win32 {

// The window's settings for its web view: no zoom shortcuts (Ctrl with the
// wheel, plus or minus), and files dropped on the window are the window's,
// never given to a page. Everything else keeps the runtime's defaults.
void applyWindowSettings(ICoreWebView2Controller* controller, ICoreWebView2* view);

}  // namespace helmark::win32
