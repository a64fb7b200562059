#include "platform/gtk/storage/closing_documents.hpp"

namespace helmark::gtk {

ClosingDocuments::ClosingDocuments(WebKitWebView* view, GtkWindow* window) : view_(view) {
  windowCloses_ = SignalConnection::connect<void(GtkWidget*)>(window, "destroy",
                                                              [this, window](GtkWidget*) { windowClosed(window); });
}

void ClosingDocuments::windowClosed(GtkWindow* window) {
  closed_ = true;
  keptView_ = retainObject(view_);
  keptWindow_ = retainObject(window);
  // The view is not in the window while the recovery panel holds its place.
  if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view_))) {
    gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(view_));
  }
  webkit_web_view_evaluate_javascript(view_, "for (const frame of document.querySelectorAll('iframe')) frame.remove();",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void ClosingDocuments::runLoopUntil(const std::function<bool()>& done, guint limitMs) {
  bool expired = false;
  const guint timer = g_timeout_add(
      limitMs,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!expired && !done()) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
}

}  // namespace helmark::gtk
