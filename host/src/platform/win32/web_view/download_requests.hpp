#pragma once

#include <functional>
#include <string>

#include "WebView2.h"
#include "core/result.hpp"

namespace helmark::win32 {

// Asks the agent whether to save the download `name`; `answer` gets the reply.
using DownloadPrompt = std::function<void(const std::wstring& name, std::function<void(bool)> answer)>;

// Downloads go to the agent's Downloads folder under a safe name that takes
// no existing file's place, each after the agent said yes: the runtime
// reports no user action with a download, so none counts as asked for. One
// prompt at a time; a download arriving meanwhile is cancelled.
void handleDownloads(ICoreWebView2* view, std::wstring downloadsFolder, DownloadPrompt prompt);

// The agent's Downloads folder.
Result<std::wstring> downloadsFolder();

// The prompt as a task dialog over `owner`, shown after the handler returned.
DownloadPrompt taskDialogDownloadPrompt(HWND owner);

}  // namespace helmark::win32
