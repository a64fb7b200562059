#include "platform/gtk/window/gtk_window_controls.hpp"

#include <utility>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window/activation.hpp"

namespace helmark::gtk {

GtkWindowControls::GtkWindowControls(GtkWindow* window, GtkWidget* pressSource, ActivationSource activation)
    : window_(window), activation_(std::move(activation)) {
  presses_ = SignalConnection::connect<gboolean(GtkWidget*, GdkEventButton*)>(
      pressSource, "button-press-event", [this](GtkWidget*, GdkEventButton* event) -> gboolean {
        if (event->button == GDK_BUTTON_PRIMARY) {
          lastPress_ = {
              true, 0, event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time};
        }
        return FALSE;  // the page still gets the press
      });
  releases_ = SignalConnection::connect<gboolean(GtkWidget*, GdkEventButton*)>(
      pressSource, "button-release-event", [this](GtkWidget*, GdkEventButton* event) -> gboolean {
        if (event->button == GDK_BUTTON_PRIMARY && lastPress_.valid) {
          lastPress_.valid = false;
          lastPress_.releasedAt = g_get_monotonic_time();
        }
        return FALSE;
      });
}

CommandResult GtkWindowControls::minimize() {
  gtk_window_iconify(window_);
  return CommandResult(nullptr);
}

CommandResult GtkWindowControls::toggleMaximize() {
  if (gtk_window_is_maximized(window_))
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
  return CommandResult(nullptr);
}

CommandResult GtkWindowControls::close() {
  // Destroyed once the answer is on its way: closing the only window ends the
  // process. The source holds the window until then.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer window) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(window));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(window_), g_object_unref);
  return CommandResult(nullptr);
}

CommandResult GtkWindowControls::startDrag() {
  if (!lastPress_.valid) {
    // A quick click: the press was let go before its drag request arrived.
    // There is nothing to drag, and nothing failed.
    constexpr gint64 kQuickClickMicroseconds = 2 * G_USEC_PER_SEC;
    if (lastPress_.releasedAt != 0 && g_get_monotonic_time() - lastPress_.releasedAt < kQuickClickMicroseconds) {
      lastPress_.releasedAt = 0;
      return CommandResult(nullptr);
    }
    return Failure("no mouse button is held");
  }
  if (gtk_window_is_maximized(window_)) return CommandResult(nullptr);
  gtk_window_begin_move_drag(window_, lastPress_.button, lastPress_.rootX, lastPress_.rootY, lastPress_.time);
  lastPress_ = {};  // the window manager has the pointer now
  return CommandResult(nullptr);
}

CommandResult GtkWindowControls::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  return CommandResult(nullptr);
}

CommandResult GtkWindowControls::unminimize() {
  gtk_window_deiconify(window_);
  return CommandResult(nullptr);
}

CommandResult GtkWindowControls::focus() {
  // Asked for by a notification click: the compositor lets the window come
  // forward only with the token that click brought.
  if (const std::optional<std::string> token = activation_ ? activation_() : std::nullopt) {
    lendActivationToken(gtk_widget_get_display(GTK_WIDGET(window_)), *token);
  }
  gtk_window_present_with_time(window_, gtk_get_current_event_time());
  return CommandResult(nullptr);
}

bool GtkWindowControls::isResizable() const { return gtk_window_get_resizable(window_); }

}  // namespace helmark::gtk
