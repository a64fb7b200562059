#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace helmark::gtk {

// Microphone and camera for voice calls: a request is put to the agent in a
// native prompt naming the back office's origin and the devices, and the
// answer holds for the rest of the run. Only the origin of the back-office
// document that a frame navigated to last (`backOfficeOrigin`, kept by the
// frame-load watch) can be asked about; every other permission request
// (geolocation, notifications of framed pages, ...), any before a back-office
// document, and any while a prompt is open is denied without a prompt.
void answerPermissionRequests(WebKitWebView* view, std::shared_ptr<const std::string> backOfficeOrigin);

}  // namespace helmark::gtk
