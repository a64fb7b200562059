#pragma once

#include <functional>
#include <string>

#include "WebView2.h"
#include "core/media_permission_rule.hpp"

namespace helmark::win32 {

// Asks the agent whether `origin` may use the devices; `answer` gets the reply.
using DevicePrompt =
    std::function<void(const std::string& origin, const MediaRequest& request, std::function<void(bool)> answer)>;

// Permission requests of pages: the microphone and the camera for the
// trusted back office after the agent said yes (asked once per run and
// origin); reading the clipboard for the trusted back office on the agent's
// action, without asking; everything else refused.
void answerPermissionRequests(ICoreWebView2* view, std::string companyDomain, DevicePrompt prompt);

// The prompt as a task dialog over `owner`, shown after the request's
// handler has returned.
DevicePrompt taskDialogDevicePrompt(HWND owner);

}  // namespace helmark::win32
