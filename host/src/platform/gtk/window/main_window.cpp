#include "platform/gtk/window/main_window.hpp"

#include <vector>

#include "core/window_placement.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window/attention.hpp"
#include "platform/gtk/window/compositor_fit.hpp"
#include "platform/gtk/window/window_edges.hpp"

namespace helmark::gtk {
namespace {

// The work area the window is sized for before it is shown: where the client
// places windows, that of the monitor under the pointer, where the window
// manager puts a centred window. Under Wayland the pointer and the monitor
// the compositor picks are unknown until the window is shown, so it is the
// width and height that fit every monitor, keeping the title bar on screen
// whichever it is. Empty when there is no monitor.
ScreenArea workAreaForNewWindow() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || gdk_display_get_n_monitors(display) == 0) return {};
  GdkRectangle area{};
  if (compositorPlacesWindows(display)) {
    ScreenArea smallest;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
      if (i == 0 || area.width < smallest.width) smallest.width = area.width;
      if (i == 0 || area.height < smallest.height) smallest.height = area.height;
    }
    return smallest;
  }
  GdkMonitor* monitor = nullptr;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer) {
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    monitor = gdk_display_get_monitor_at_point(display, x, y);
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

GObjectPtr<GdkPixbuf> pixbufOf(const IconImage& image) {
  g_autoptr(GBytes) pixels = g_bytes_new_static(image.rgba.data(), image.rgba.size());
  return GObjectPtr<GdkPixbuf>(
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, image.size, image.size, image.size * 4));
}

// Every size goes to the window manager (_NET_WM_ICON), which picks the one
// closest to where it draws the icon instead of scaling up the 32 x 32 one.
void setWindowIcon(GtkWindow* window, const WindowIcon& icon) {
  std::vector<GObjectPtr<GdkPixbuf>> images;
  images.push_back(pixbufOf({WindowIcon::kSize, icon.rgba}));
  for (const IconImage& image : icon.larger) images.push_back(pixbufOf(image));
  g_autoptr(GList) list = nullptr;
  for (const auto& image : images) list = g_list_append(list, image.get());
  gtk_window_set_icon_list(window, list);
}

}  // namespace

GtkWindow* createMainWindow(const WindowDefinition& definition, const WindowIcon& icon, WebKitWebView* view) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, definition.title.c_str());
  gtk_window_set_decorated(window, definition.decorations);
  gtk_window_set_resizable(window, definition.resizable);
  // The opening size never exceeds the monitor's work area (a small or scaled
  // screen), and the minimum gives way where the area is smaller still.
  const WindowPlacement placement = placeWindow(definition.width, definition.height, definition.minWidth,
                                                definition.minHeight, workAreaForNewWindow());
  gtk_window_set_default_size(window, placement.frame.width, placement.frame.height);

  // The window manager is told the minimum, and the web view's size request
  // makes GTK hold it even against a manager that ignores the hint.
  GdkGeometry geometry{};
  geometry.min_width = placement.minWidth;
  geometry.min_height = placement.minHeight;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(view), placement.minWidth, placement.minHeight);

  setWindowIcon(window, icon);
  fitToCompositor(window, GTK_WIDGET(view),
                  {definition.width, definition.height, definition.minWidth, definition.minHeight}, placement);

  // GTK centres on the work area of the monitor under the pointer, as above.
  if (definition.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // This engine has no zoom shortcuts of its own (nothing zooms on Ctrl with
  // plus, minus, 0 or the wheel), so nothing holds those keys back from the page.
  if (definition.resizable) enableEdgeResizing(window, GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Notifications shown while another window has the focus ask for attention on this one.
  watchAttention(window);
  return window;
}

}  // namespace helmark::gtk
