#include "platform/gtk/main_window.hpp"

#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window_edges.hpp"

namespace helmark::gtk {
namespace {

void blockZoomShortcuts(WebKitWebView* view) {
  connectSignal<gboolean(GtkWidget*, GdkEventScroll*)>(view, "scroll-event", [](GtkWidget*, GdkEventScroll* event) -> gboolean {
    return (event->state & GDK_CONTROL_MASK) != 0;
  });
  connectSignal<gboolean(GtkWidget*, GdkEventKey*)>(view, "key-press-event", [](GtkWidget*, GdkEventKey* event) -> gboolean {
    if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
    switch (event->keyval) {
      case GDK_KEY_plus: case GDK_KEY_equal: case GDK_KEY_minus: case GDK_KEY_0:
      case GDK_KEY_KP_Add: case GDK_KEY_KP_Subtract: case GDK_KEY_KP_0:
        return TRUE;
      default:
        return FALSE;
    }
  });
}

GObjectPtr<GdkPixbuf> pixbufOf(const IconImage& image) {
  GBytes* pixels = g_bytes_new_static(image.rgba.data(), image.rgba.size());
  GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, image.size, image.size, image.size * 4));
  g_bytes_unref(pixels);
  return pixbuf;
}

// Every size goes to the window manager (_NET_WM_ICON), which picks the one
// closest to where it draws the icon instead of scaling up the 32 x 32 one.
void setWindowIcon(GtkWindow* window, const WindowIcon& icon) {
  std::vector<GObjectPtr<GdkPixbuf>> images;
  images.push_back(pixbufOf({WindowIcon::kSize, icon.rgba}));
  for (const IconImage& image : icon.larger) images.push_back(pixbufOf(image));
  GList* list = nullptr;
  for (const auto& image : images) list = g_list_append(list, image.get());
  gtk_window_set_icon_list(window, list);
  g_list_free(list);
}

}  // namespace

GtkWindow* createMainWindow(const WindowDefinition& definition, const WindowIcon& icon, WebKitWebView* view) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, definition.title.c_str());
  gtk_window_set_decorated(window, definition.decorations);
  gtk_window_set_resizable(window, definition.resizable);
  gtk_window_set_default_size(window, definition.width, definition.height);

  // The window manager is told the minimum, and the web view's size request
  // makes GTK hold it even against a manager that ignores the hint.
  GdkGeometry geometry{};
  geometry.min_width = definition.minWidth;
  geometry.min_height = definition.minHeight;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(view), definition.minWidth, definition.minHeight);

  setWindowIcon(window, icon);

  if (definition.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (!definition.zoomHotkeysEnabled) blockZoomShortcuts(view);
  if (definition.resizable) enableEdgeResizing(window, GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  return window;
}

}  // namespace helmark::gtk
