#pragma once

#include <webkit2/webkit2.h>

#include "core/application_context.hpp"

namespace helmark::gtk {

// What the back office may do only by the agent's hand: downloads and the
// print dialog (see downloads.hpp and print_guard.hpp).
void guardDownloadsAndPrinting(WebKitWebView* view, WebKitWebContext* context, const ApplicationContext& application);

}  // namespace helmark::gtk
