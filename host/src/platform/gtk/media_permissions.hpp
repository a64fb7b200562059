#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace helmark::gtk {

// Microphone and camera for voice calls: a request is put to the agent in a
// native prompt naming the back office's origin and the devices, and the
// answer holds for the rest of the run. Only a back-office origin (https on
// `companyDomain` or a subdomain of it) can be asked about; every other
// permission request (geolocation, notifications of framed pages, ...) and any
// request while a prompt is open is denied without a prompt.
void answerPermissionRequests(WebKitWebView* view, const std::string& companyDomain);

}  // namespace helmark::gtk
