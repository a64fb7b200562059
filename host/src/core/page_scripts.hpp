#pragma once

#include <string_view>

// The host's page scripts, placed into the shell page's top frame before its
// own scripts (texts compiled in from host/page-scripts/).
namespace helmark::page_scripts {

extern const std::string_view bridge_client;      // window.__HELMARK_HOST__
extern const std::string_view notification_shim;  // the notification service's Notification
extern const std::string_view link_interception;  // the URL opener's new-window links
extern const std::string_view drag_region;        // drag regions of the window

}  // namespace helmark::page_scripts
