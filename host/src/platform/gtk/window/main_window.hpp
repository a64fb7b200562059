#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/application_configuration.hpp"
#include "core/embedded_asset_set.hpp"

namespace helmark::gtk {

// The frameless top-level window of a window definition, holding the web view.
GtkWindow* createMainWindow(const WindowDefinition& definition, const WindowIcon& icon, WebKitWebView* view);

}  // namespace helmark::gtk
