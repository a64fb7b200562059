#pragma once

#include <gtk/gtk.h>

namespace helmark::gtk {

// A close request from the window manager closes `window` even while one of
// its modal prompts (a download, a device request, a file chooser) is open:
// GTK gives a window no delete event while another window holds the grab, so
// the prompts are answered as their own close button does ("no") first.
void closeOnRequestDuringPrompts(GtkWindow* window);

}  // namespace helmark::gtk
