#include "platform/gtk/window/window_edges.hpp"

#include <optional>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

std::optional<GdkWindowEdge> edgeAt(double x, double y, int width, int height, int border) {
  const bool left = x < border, right = x >= width - border;
  const bool top = y < border, bottom = y >= height - border;
  if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  if (left) return GDK_WINDOW_EDGE_WEST;
  if (right) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

}  // namespace

void enableEdgeResizing(GtkWindow* window, GtkWidget* content, int border) {
  connectSignal<gboolean(GtkWidget*, GdkEventButton*)>(
      content, "button-press-event", [window, border](GtkWidget* widget, GdkEventButton* event) -> gboolean {
        if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
        if (!gtk_window_get_resizable(window) || gtk_window_is_maximized(window)) return FALSE;
        auto edge = edgeAt(event->x, event->y, gtk_widget_get_allocated_width(widget),
                           gtk_widget_get_allocated_height(widget), border);
        if (!edge) return FALSE;
        gtk_window_begin_resize_drag(window, *edge, event->button, static_cast<gint>(event->x_root),
                                     static_cast<gint>(event->y_root), event->time);
        return TRUE;
      });
}

}  // namespace helmark::gtk
