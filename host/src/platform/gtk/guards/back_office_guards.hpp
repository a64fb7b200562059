#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "core/application_context.hpp"
#include "platform/gtk/downloads/downloads.hpp"
#include "platform/gtk/notifications/desktop_notifications.hpp"

namespace helmark::gtk {

// What the back office may do only by the agent's hand: downloads and the
// print dialog (see downloads.hpp and print_guard.hpp). The downloads are
// the caller's to keep; their outcome is told through `notifications`.
std::unique_ptr<Downloads> guardDownloadsAndPrinting(WebKitWebView* view, const ApplicationContext& application,
                                                     DesktopNotifications& notifications);

}  // namespace helmark::gtk
