#pragma once

#include "WebView2.h"
#include "core/web_process_restarts.hpp"

namespace helmark::win32 {

// Reloads the shell page when a process that shows it has died, within the
// restart budget; past that the view stays as it is and the log says why.
void reloadAfterProcessFailures(ICoreWebView2* view);

}  // namespace helmark::win32
