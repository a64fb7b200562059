#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace helmark::gtk {

// Microphone and camera for voice calls: a request is put to the agent in a
// native prompt naming the back office's origin and the devices, and the
// answer holds for the rest of the run. Only the origin of the back-office
// document in the shell page's frame (BackOfficeOrigin) can be asked about:
// the only document that the frame's permissions policy lets ask for devices.
// Reading the clipboard is granted without a prompt to that document while
// it handles the agent's press (UserActions), refused to every other.
// Every other permission request (geolocation, notifications of framed
// pages, ...), any while the frame holds no back-office document, and any
// while a prompt is open is denied without a prompt.
void answerPermissionRequests(WebKitWebView* view, const std::string& companyDomain);

}  // namespace helmark::gtk
