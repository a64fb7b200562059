#pragma once

#include <gtk/gtk.h>

namespace helmark::gtk {

// What the frameless window tells the compositor and takes from it:
// - under Wayland, that it draws its own decorations, so a compositor that
//   decorates windows (KWin, sway) draws no second title bar above ours;
// - when tiled (a tiling compositor, a half-screen snap), the window takes
//   the width it is given even below its minimum, so the title bar's own
//   buttons stay on screen; untiled, the minimum holds again.
// `content` is the widget whose size request holds the minimum.
void fitToCompositor(GtkWindow* window, GtkWidget* content, int minWidth, int minHeight);

}  // namespace helmark::gtk
