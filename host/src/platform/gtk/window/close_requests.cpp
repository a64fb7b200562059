#include "platform/gtk/window/close_requests.hpp"

namespace helmark::gtk {
namespace {

// The window whose close requests are honoured; cleared when it goes.
GtkWindow* closableWindow = nullptr;

// Every dialog over the window is answered as closed.
void answerPromptsOf(GtkWindow* window) {
  g_autoptr(GList) toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    auto* toplevel = GTK_WINDOW(item->data);
    if (toplevel != window && GTK_IS_DIALOG(toplevel) && gtk_window_get_transient_for(toplevel) == window) {
      gtk_dialog_response(GTK_DIALOG(toplevel), GTK_RESPONSE_DELETE_EVENT);
    }
  }
}

void handleEvent(GdkEvent* event, gpointer) {
  if (event->type == GDK_DELETE && closableWindow && gtk_grab_get_current() &&
      event->any.window == gtk_widget_get_window(GTK_WIDGET(closableWindow))) {
    answerPromptsOf(closableWindow);
  }
  gtk_main_do_event(event);
}

}  // namespace

void closeOnRequestDuringPrompts(GtkWindow* window) {
  closableWindow = window;
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&closableWindow));
  gdk_event_handler_set(handleEvent, nullptr, nullptr);
}

}  // namespace helmark::gtk
