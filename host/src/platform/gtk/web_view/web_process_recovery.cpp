#include "platform/gtk/web_view/web_process_recovery.hpp"

#include <utility>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/engine_launch_failures.hpp"
#include "platform/gtk/web_view/private_scheme.hpp"

namespace helmark::gtk {
namespace {

constexpr char kCrashesMessage[] = "客服工作台页面多次异常退出，已停止自动重新载入。";
constexpr char kLaunchFailedMessage[] = "客服工作台页面无法重新启动，已停止自动重新载入。";
constexpr char kTryAgainLabel[] = "重新载入";
constexpr char kCloseLabel[] = "关闭";

}  // namespace

WebProcessRecovery::WebProcessRecovery(GtkWindow* window, WebKitWebView* view)
    : window_(window),
      view_(view),
      terminations_(SignalConnection::connect<void(WebKitWebView*, WebKitWebProcessTerminationReason)>(
          view, "web-process-terminated",
          [this](WebKitWebView*, WebKitWebProcessTerminationReason reason) { terminated(reason); })),
      commits_(SignalConnection::connect<void(WebKitWebView*, WebKitLoadEvent)>(
          view, "load-changed", [](WebKitWebView*, WebKitLoadEvent event) {
            // The engine's processes run: a later launch failure is mid-run.
            if (event == WEBKIT_LOAD_COMMITTED) restartOnEngineLaunchFailure();
          })) {}

void WebProcessRecovery::showStoppedAfterLaunchFailure() { showStoppedPanel(kLaunchFailedMessage); }

void WebProcessRecovery::terminated(WebKitWebProcessTerminationReason reason) {
  if (panel_) return;
  if (budget_.tryTake(RestartBudget::Clock::now())) {
    g_printerr("web process terminated (reason %d); reloading the shell page\n", static_cast<int>(reason));
    webkit_web_view_load_uri(view_, kShellPageUrl);
    return;
  }
  g_printerr("web process terminated (reason %d), the %zuth time within %llds; not reloading until asked\n",
             static_cast<int>(reason), kWebProcessReloads + 1, static_cast<long long>(kWebProcessReloadWindow.count()));
  showStoppedPanel(kCrashesMessage);
}

void WebProcessRecovery::showStoppedPanel(const char* why) {
  // The view leaves the window but lives on, to come back on "try again".
  detachedView_ = retainObject(view_);
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  panel_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_widget_set_halign(panel_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(panel_, GTK_ALIGN_CENTER);
  GtkWidget* message = gtk_label_new(why);
  gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
  gtk_box_pack_start(GTK_BOX(panel_), message, FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(buttons, GTK_ALIGN_CENTER);
  GtkWidget* tryButton = gtk_button_new_with_label(kTryAgainLabel);
  GtkWidget* closeButton = gtk_button_new_with_label(kCloseLabel);
  gtk_box_pack_start(GTK_BOX(buttons), tryButton, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), closeButton, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(panel_), buttons, FALSE, FALSE, 0);
  connectSignal<void(GtkButton*)>(tryButton, "clicked", [this](GtkButton*) { tryAgain(); });
  connectSignal<void(GtkButton*)>(closeButton, "clicked",
                                  [this](GtkButton*) { gtk_widget_destroy(GTK_WIDGET(window_)); });

  gtk_container_add(GTK_CONTAINER(window_), panel_);
  gtk_widget_show_all(panel_);
  gtk_widget_grab_focus(tryButton);
  gtk_window_present(window_);
}

void WebProcessRecovery::tryAgain() {
  g_printerr("reloading the shell page at the agent's request\n");
  gtk_widget_destroy(std::exchange(panel_, nullptr));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  detachedView_.reset();
  gtk_widget_show(GTK_WIDGET(view_));
  budget_.reset();
  restartOnEngineLaunchFailure();
  webkit_web_view_load_uri(view_, kShellPageUrl);
}

}  // namespace helmark::gtk
