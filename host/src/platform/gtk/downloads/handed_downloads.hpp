#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace helmark::gtk {

// Downloads that the back office's own documents hand to the host: links with
// a download attribute to blob: and data: addresses, which the frame may not
// navigate to. The downloads world (page-scripts/download-world.js, with
// download-notifier.js in the page's own world) runs in the frames of trusted
// origins only, and only it reaches the handler; what it sends is checked
// (core/handed_download.cpp) and started under the download rules.
void receiveHandedDownloads(WebKitWebView* view, const std::string& companyDomain);

}  // namespace helmark::gtk
