#include "platform/gtk/web_view/web_process_recovery.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/private_scheme.hpp"
#include "platform/host_platform.hpp"

namespace helmark::gtk {
namespace {

constexpr char kStoppedMessage[] = "客服工作台页面多次异常退出，已停止自动重新载入。";
constexpr char kTryAgainLabel[] = "重新载入";
constexpr char kCloseLabel[] = "关闭";

// The engine's own words when it cannot start a child process (it then
// aborts): the program cannot be run, or, in the sandbox, the child ended
// before it could tell its process id (bubblewrap could not run it).
constexpr std::string_view kSpawnFailures[] = {"Unable to spawn a new child process",
                                               "readPIDFromPeer: Unexpected short read from PID socket"};

bool isSpawnFailure(std::string_view message) {
  for (const std::string_view failure : kSpawnFailures) {
    if (message.substr(0, failure.size()) == failure) return true;
  }
  return false;
}

GLogWriterOutput writeLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  if (level & G_LOG_LEVEL_ERROR) {
    for (gsize i = 0; i < count; ++i) {
      if (std::strcmp(fields[i].key, "MESSAGE") != 0 || !fields[i].value) continue;
      const auto* text = static_cast<const char*>(fields[i].value);
      const std::string_view message(text, fields[i].length < 0 ? std::strlen(text) : fields[i].length);
      if (!isSpawnFailure(message)) break;
      std::fprintf(stderr, "Failed to setup app: %.*s\n", static_cast<int>(message.size()), message.data());
      std::fflush(nullptr);
      // The engine is mid-launch on this thread and aborts once we return.
      _exit(platform::kExitStartupFailure);
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

void exitWhenEngineProcessCannotStart() { g_log_set_writer_func(writeLog, nullptr, nullptr); }

WebProcessRecovery::WebProcessRecovery(GtkWindow* window, WebKitWebView* view)
    : window_(window),
      view_(view),
      terminations_(SignalConnection::connect<void(WebKitWebView*, WebKitWebProcessTerminationReason)>(
          view, "web-process-terminated",
          [this](WebKitWebView*, WebKitWebProcessTerminationReason reason) { terminated(reason); })) {}

void WebProcessRecovery::terminated(WebKitWebProcessTerminationReason reason) {
  if (panel_) return;
  if (budget_.tryTake(RestartBudget::Clock::now())) {
    g_printerr("web process terminated (reason %d); reloading the shell page\n", static_cast<int>(reason));
    webkit_web_view_load_uri(view_, kShellPageUrl);
    return;
  }
  g_printerr("web process terminated (reason %d), the %zuth time within %llds; not reloading until asked\n",
             static_cast<int>(reason), kReloads + 1, static_cast<long long>(kWindow.count()));
  showStoppedPanel();
}

void WebProcessRecovery::showStoppedPanel() {
  // The view leaves the window but lives on, to come back on "try again".
  detachedView_ = retainObject(view_);
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  panel_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_widget_set_halign(panel_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(panel_, GTK_ALIGN_CENTER);
  GtkWidget* message = gtk_label_new(kStoppedMessage);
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
  webkit_web_view_load_uri(view_, kShellPageUrl);
}

}  // namespace helmark::gtk
