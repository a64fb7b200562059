#pragma once

#include <gtk/gtk.h>

namespace helmark::gtk {

// A frameless window has no frame to resize it by: a primary-button press in
// the outermost pixels of the content starts a resize from that edge or
// corner instead of reaching the page.
void enableEdgeResizing(GtkWindow* window, GtkWidget* content, int border = 5);

}  // namespace helmark::gtk
