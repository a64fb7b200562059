#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>

#include "core/web_process_restarts.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// Reloads the shell page when the web process has died, a few times within a
// minute at most. Past that the window shows why nothing is shown, with a
// button to try again and one to close, instead of reloading for ever.
class WebProcessRecovery {
 public:
  WebProcessRecovery(GtkWindow* window, WebKitWebView* view);
  WebProcessRecovery(const WebProcessRecovery&) = delete;
  WebProcessRecovery& operator=(const WebProcessRecovery&) = delete;

  // The program started again because the engine could not start its
  // process: the window opens on the stopped panel, loading nothing.
  void showStoppedAfterLaunchFailure();

 private:
  void terminated(WebKitWebProcessTerminationReason reason);
  void showStoppedPanel(const char* why);
  void tryAgain();

  GtkWindow* window_;
  WebKitWebView* view_;
  GtkWidget* panel_ = nullptr;              // while shown, in place of the view
  GObjectPtr<WebKitWebView> detachedView_;  // while the panel is shown
  RestartBudget budget_ = webProcessRestartBudget();
  // The view outlives the recovery (the window's end keeps it for the last
  // storage reports).
  SignalConnection terminations_;
  SignalConnection commits_;
};

}  // namespace helmark::gtk
