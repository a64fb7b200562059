#pragma once

#include <gtk/gtk.h>

namespace helmark::gtk {

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, a terminal closing) end
// the host the way the close button does: the window is destroyed, the loop
// ends, the process exits with status 0. Before the window exists they end the
// loop directly. Call once, before the loop runs; `windowSlot` is where the
// window "main" will be (null until then, and null again once destroyed).
void closeOnTerminationSignals(GtkWidget** windowSlot);

}  // namespace helmark::gtk
