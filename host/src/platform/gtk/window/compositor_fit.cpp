#include "platform/gtk/window/compositor_fit.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

constexpr GdkWindowState kTiledStates =
    static_cast<GdkWindowState>(GDK_WINDOW_STATE_TILED | GDK_WINDOW_STATE_TOP_TILED | GDK_WINDOW_STATE_RIGHT_TILED |
                                GDK_WINDOW_STATE_BOTTOM_TILED | GDK_WINDOW_STATE_LEFT_TILED);

void holdMinimum(GtkWindow* window, GtkWidget* content, int width, int height) {
  GdkGeometry geometry{};
  geometry.min_width = width;
  geometry.min_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(content, width, height);
}

}  // namespace

void fitToCompositor(GtkWindow* window, GtkWidget* content, int minWidth, int minHeight) {
#ifdef GDK_WINDOWING_WAYLAND
  connectSignal<void(GtkWidget*)>(window, "realize", [](GtkWidget* widget) {
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (surface && GDK_IS_WAYLAND_WINDOW(surface)) gdk_wayland_window_announce_csd(surface);
  });
#endif
  connectSignal<gboolean(GtkWidget*, GdkEventWindowState*)>(
      window, "window-state-event",
      [window, content, minWidth, minHeight](GtkWidget*, GdkEventWindowState* event) -> gboolean {
        if (!(event->changed_mask & kTiledStates)) return FALSE;
        const bool tiled = event->new_window_state & kTiledStates;
        holdMinimum(window, content, tiled ? 1 : minWidth, tiled ? 1 : minHeight);
        return FALSE;
      });
}

}  // namespace helmark::gtk
