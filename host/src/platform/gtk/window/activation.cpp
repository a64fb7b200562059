#include "platform/gtk/window/activation.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace helmark::gtk {

void lendActivationToken(GdkDisplay* display, const std::string& token) {
  if (!display || token.empty()) return;
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) return gdk_wayland_display_set_startup_notification_id(display, token.c_str());
#endif
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) return gdk_x11_display_set_startup_notification_id(display, token.c_str());
#endif
}

void lendActivationToken(GAppLaunchContext* context, const std::string& token) {
  if (!context || token.empty()) return;
  g_app_launch_context_setenv(context, "XDG_ACTIVATION_TOKEN", token.c_str());
  g_app_launch_context_setenv(context, "DESKTOP_STARTUP_ID", token.c_str());
}

}  // namespace helmark::gtk
