/*
 * Finds a way to name the program's icon in a notification without sending its pixels: one
 * function looks for an installed theme icon, the other writes the window icon to a PNG file. Both
 * return an empty string when they have nothing to offer, so a caller can try them in turn.
 */
#include "platform/gtk/notifications/notification_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cerrno>
#include <vector>

#include "core/product_identity.hpp"

namespace helmark::gtk {
namespace {

// The desktop's data directories as they are now (GLib keeps the first
// answer of the process; the package may be installed since).
std::vector<std::string> dataDirectories() {
  std::vector<std::string> directories;
  const char* home = g_getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset. The user's directory goes in first and is
  // therefore searched before the system's.
  if (home && *home) {
    directories.emplace_back(home);
  } else {
    g_autofree gchar* fallback = g_build_filename(g_get_home_dir(), ".local", "share", nullptr);
    directories.emplace_back(fallback);
  }
  const char* system = g_getenv("XDG_DATA_DIRS");
  g_auto(GStrv) listed = g_strsplit(system && *system ? system : "/usr/local/share:/usr/share", ":", -1);
  for (char** directory = listed; *directory; ++directory) {
    // Empty entries are skipped, so "/usr/share::/opt/share" yields two directories and not a path
    // relative to the working directory.
    if (**directory) directories.emplace_back(*directory);
  }
  return directories;
}

}  // namespace

std::string installedThemeIconName() {
  const std::string svg = std::string(APPLICATION_IDENTIFIER) + ".svg";
  for (const std::string& directory : dataDirectories()) {
    g_autofree gchar* path =
        g_build_filename(directory.c_str(), "icons", "hicolor", "scalable", "apps", svg.c_str(), nullptr);
    if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) return APPLICATION_IDENTIFIER;
  }
  return {};
}

std::string writeNotificationIconFile(const WindowIcon& icon) {
  IconImage largest{WindowIcon::kSize, icon.rgba};
  for (const IconImage& image : icon.larger) {
    if (image.size > largest.size) largest = image;
  }
  const int size = largest.size;
  // The pixbuf reads as many bytes as the size implies, so the buffer must match: a size of 64
  // needs 64 * 64 * 4 = 16384 bytes.
  if (size <= 0 || largest.rgba.size() != std::size_t(size) * size * 4) return {};
  // The pixbuf borrows the pixels without copying, so `largest` must outlive it; being declared
  // earlier, it is destroyed later.
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(largest.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size,
                                                         size * 4, nullptr, nullptr);
  g_autofree gchar* png = nullptr;
  gsize pngSize = 0;
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &png, &pngSize, "png", &error, nullptr)) return {};
  g_autofree gchar* folder = g_build_filename(g_get_user_runtime_dir(), APPLICATION_IDENTIFIER, nullptr);
  g_autofree gchar* path = g_build_filename(folder, "notification-icon.png", nullptr);
  if (g_mkdir_with_parents(folder, 0700) != 0 ||
      !g_file_set_contents(path, png, static_cast<gssize>(pngSize), &error)) {
    // A failed g_mkdir_with_parents sets errno and leaves error null; a failed write sets error.
    g_printerr("notification icon not written (%s); notifications carry its pixels\n",
               error ? error->message : g_strerror(errno));
    return {};
  }
  g_autofree gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  return uri ? uri : std::string();
}

}  // namespace helmark::gtk
