#include "platform/gtk/window/attention.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <unistd.h>

#include <optional>
#include <string>

#include "core/notification_attention.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window/sway_commands.hpp"

namespace helmark::gtk {
namespace {

constexpr char kAttentionKey[] = "helmark-window-attention";

// How a window asks for attention on its desktop.
enum class Means { none, urgencyHint, swayUrgent };

Means meansOn(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    const char* name = gdk_x11_screen_get_window_manager_name(gdk_display_get_default_screen(display));
    return windowManagerAnnouncesAttention(name ? name : "") ? Means::none : Means::urgencyHint;
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display) && swayCommandSocket()) return Means::swayUrgent;
#endif
  return Means::none;
}

// Whether the window has the focus. GTK's "active" follows the keyboard
// focus; under Wayland the compositor's activated state says it as well, and
// alone where the seat has no keyboard. (Under X11 GDK sets that state on every
// window when the window manager does not report it.)
bool hasFocus(GtkWindow* window) {
  if (gtk_window_is_active(window)) return true;
#ifdef GDK_WINDOWING_WAYLAND
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface && GDK_IS_WAYLAND_WINDOW(surface)) return gdk_window_get_state(surface) & GDK_WINDOW_STATE_FOCUSED;
#endif
  return false;
}

// Kept with its window, as the window's data: the window's signal handlers
// go before the window's data does.
class WindowAttention {
 public:
  explicit WindowAttention(GtkWindow* window) : window_(window) {
    connectSignal<void(GtkWindow*, GParamSpec*)>(window, "notify::is-active", [this](GtkWindow*, GParamSpec*) {
      carryOut(state_.focusChanged(hasFocus(window_)));
    });
    connectSignal<gboolean(GtkWidget*, GdkEventWindowState*)>(
        window, "window-state-event", [this](GtkWidget*, GdkEventWindowState* event) -> gboolean {
          if (event->changed_mask & GDK_WINDOW_STATE_FOCUSED) carryOut(state_.focusChanged(hasFocus(window_)));
          return FALSE;
        });
  }

  void notificationShown(bool asksAttention) { carryOut(state_.shown(asksAttention, hasFocus(window_))); }

 private:
  void carryOut(NotificationAttention::Change change) {
    if (change == NotificationAttention::Change::none) return;
    const bool mark = change == NotificationAttention::Change::mark;
    // A mark is cleared the way it was made.
    if (mark) means_ = meansOn(gtk_widget_get_display(GTK_WIDGET(window_)));
    switch (means_) {
      case Means::urgencyHint:
        gtk_window_set_urgency_hint(window_, mark);
        break;
      case Means::swayUrgent:
        // This process's one window in sway's tree.
        if (const std::optional<std::string> socket = swayCommandSocket()) {
          runSwayCommand(*socket, "[pid=" + std::to_string(getpid()) + "] urgent " + (mark ? "enable" : "disable"));
        }
        break;
      case Means::none:
        break;
    }
  }

  GtkWindow* window_;
  NotificationAttention state_;
  Means means_ = Means::none;
};

}  // namespace

void watchAttention(GtkWindow* window) {
  g_object_set_data_full(G_OBJECT(window), kAttentionKey, new WindowAttention(window),
                         [](gpointer attention) { delete static_cast<WindowAttention*>(attention); });
}

void notificationShownForAttention(bool asksAttention) {
  g_autoptr(GList) windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    if (auto* attention = static_cast<WindowAttention*>(g_object_get_data(G_OBJECT(item->data), kAttentionKey))) {
      attention->notificationShown(asksAttention);
    }
  }
}

}  // namespace helmark::gtk
