/*
 * Builds the argument tuple of a Notify call from the notification's content and an icon that is
 * settled at the first call and reused afterwards. The icon goes out by name or URI where one was
 * found, otherwise as pixels in a hint.
 */
#include "platform/gtk/notifications/notify_call.hpp"

#include <utility>

#include "platform/gtk/notifications/notification_icon.hpp"

namespace helmark::gtk {

void NotifyCallFrame::prepareIcon() {
  // The flag is set before the work, so the search is made once even when it finds nothing. A
  // theme icon wins over a written file, and pixels are the last resort.
  if (std::exchange(iconPrepared_, true)) return;
  iconUri_ = installedThemeIconName();
  if (iconUri_.empty()) iconUri_ = writeNotificationIconFile(windowIcon_);
  constexpr std::size_t kIconBytes = std::size_t{WindowIcon::kSize} * WindowIcon::kSize * 4;
  // Pixels of another length would contradict the dimensions declared in the image-data hint, so
  // in that case no icon is sent.
  if (iconUri_.empty() && windowIcon_.rgba.size() == kIconBytes) {
    iconPixels_.reset(g_bytes_new(windowIcon_.rgba.data(), windowIcon_.rgba.size()));
  }
}

GVariant* NotifyCallFrame::parameters(const NotifyContent& content) {
  g_autoptr(GVariantBuilder) actions = g_variant_builder_new(G_VARIANT_TYPE_STRING_ARRAY);
  for (const std::string& action : content.actions) g_variant_builder_add(actions, "s", action.c_str());
  g_autoptr(GVariantBuilder) hints = g_variant_builder_new(G_VARIANT_TYPE_VARDICT);
  prepareIcon();
  if (iconPixels_) {
    constexpr int kSize = WindowIcon::kSize;
    GVariant* pixels = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, iconPixels_.get(), TRUE);
    g_variant_builder_add(hints, "{sv}", "image-data",
                          g_variant_new("(iiibii@ay)", kSize, kSize, kSize * 4, TRUE, 8, 4, pixels));
  }
  g_variant_builder_add(hints, "{sv}", "urgency", g_variant_new_byte(content.urgency));
  if (!content.soundName.empty()) {
    g_variant_builder_add(hints, "{sv}", "sound-name", g_variant_new_string(content.soundName.c_str()));
  }
  if (content.suppressSound) g_variant_builder_add(hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  if (content.resident) g_variant_builder_add(hints, "{sv}", "resident", g_variant_new_boolean(TRUE));
  g_variant_builder_add(hints, "{sv}", "desktop-entry", g_variant_new_string(content.desktopEntry.c_str()));
  if (!content.category.empty()) {
    g_variant_builder_add(hints, "{sv}", "category", g_variant_new_string(content.category.c_str()));
  }
  // The result is floating and is consumed by the D-Bus call it is passed to. The 0 replaces no
  // earlier notification, and -1 leaves the display time to the server.
  return g_variant_new("(susss@as@a{sv}i)", applicationName_.c_str(), guint32{0}, iconUri_.c_str(),
                       content.title.c_str(), content.body.c_str(), g_variant_builder_end(actions),
                       g_variant_builder_end(hints), gint32{-1});
}

}  // namespace helmark::gtk
