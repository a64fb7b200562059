#include "platform/gtk/notifications/notification_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cerrno>

#include "core/product_identity.hpp"

namespace helmark::gtk {

std::string writeNotificationIconFile(const WindowIcon& icon) {
  constexpr int kSize = WindowIcon::kSize;
  if (icon.rgba.size() != std::size_t{kSize} * kSize * 4) return {};
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize,
                                                         kSize * 4, nullptr, nullptr);
  g_autofree gchar* png = nullptr;
  gsize pngSize = 0;
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &png, &pngSize, "png", &error, nullptr)) return {};
  g_autofree gchar* folder = g_build_filename(g_get_user_runtime_dir(), APPLICATION_IDENTIFIER, nullptr);
  g_autofree gchar* path = g_build_filename(folder, "notification-icon.png", nullptr);
  if (g_mkdir_with_parents(folder, 0700) != 0 ||
      !g_file_set_contents(path, png, static_cast<gssize>(pngSize), &error)) {
    g_printerr("notification icon not written (%s); notifications carry its pixels\n",
               error ? error->message : g_strerror(errno));
    return {};
  }
  g_autofree gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  return uri ? uri : std::string();
}

}  // namespace helmark::gtk
