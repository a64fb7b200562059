#include "platform/gtk/window/termination_signals.hpp"

#include <glib-unix.h>

#include <csignal>
#include <utility>

namespace helmark::gtk {

void closeOnTerminationSignals(GtkWidget** windowSlot) {
  // The sources stay for the life of the loop, so a second signal during the
  // close cannot fall back to the default action and cut the close short.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        +[](gpointer data) -> gboolean {
          auto** slot = static_cast<GtkWidget**>(data);
          if (*slot) {
            gtk_widget_destroy(std::exchange(*slot, nullptr));
          } else if (gtk_main_level() > 0) {
            gtk_main_quit();
          }
          return G_SOURCE_CONTINUE;
        },
        windowSlot);
  }
}

}  // namespace helmark::gtk
