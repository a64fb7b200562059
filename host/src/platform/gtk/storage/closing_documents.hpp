#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The last word of the framed documents once the window closes: the view
// stays, hidden and out of the window, and its framed documents are unloaded,
// so that each one's scripts run their unload step (a last storage report)
// while the program can still take it in. The window object stays too, as the
// services keep pointing at it until the end.
class ClosingDocuments {
 public:
  ClosingDocuments(WebKitWebView* view, GtkWindow* window);
  ClosingDocuments(const ClosingDocuments&) = delete;
  ClosingDocuments& operator=(const ClosingDocuments&) = delete;

  // The window has closed and the documents were asked to unload.
  bool closed() const { return closed_; }

  // Runs the main loop until `done` holds, at most `limitMs`: the loop is no
  // longer run by the toolkit once the window has gone.
  static void runLoopUntil(const std::function<bool()>& done, guint limitMs);

 private:
  void windowClosed(GtkWindow* window);

  WebKitWebView* view_;
  bool closed_ = false;
  GObjectPtr<WebKitWebView> keptView_;
  GObjectPtr<GtkWindow> keptWindow_;
  SignalConnection windowCloses_;
};

}  // namespace helmark::gtk
