#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/handed_download.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// Downloads that the back office's own documents hand to the host: links with
// a download attribute to blob: and data: addresses, which the frame may not
// navigate to. The downloads world (page-scripts/download-world.js, with
// download-notifier.js in the page's own world) runs in the frames of trusted
// origins only, and only it reaches the handler; what it sends is checked
// (core/handed_download.cpp) and started under the download rules.
// The handler hands each checked download to `start` until the returned
// connection goes.
SignalConnection receiveHandedDownloads(WebKitWebView* view, const std::string& companyDomain,
                                        std::function<void(HandedDownload)> start);

}  // namespace helmark::gtk
