#pragma once

#include <gtk/gtk.h>

#include <string>

namespace helmark::gtk {

// Hands the activation token of the event that asked for the window (a
// notification click) to GDK, which passes it on with the next presentation:
// xdg-activation on Wayland, the startup id on X11. Without it a compositor
// that prevents focus stealing leaves the window where it is.
void lendActivationToken(GdkDisplay* display, const std::string& token);

// Sets the same token in a launch context, for the program it starts.
void lendActivationToken(GAppLaunchContext* context, const std::string& token);

}  // namespace helmark::gtk
