// Test flavour only: lets WebDriver drive the one web view and makes the test
// back office's self-made certificate acceptable for its host names.
//   --automation                  allow a WebDriver session on this process
//   --test-certificate=PEM        certificate of the test back office
//   --test-certificate-host=HOST  a host that may present it (repeatable)
//   --mock-capture-devices        the engine's fake microphone and camera
//   --context-menu-log=FILE       one line per shown context menu, naming its items
//   --main-loop-watch             a line on standard error whenever the main loop answers a timer late

#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/test_hooks.hpp"

namespace helmark::gtk {

struct TestHooks {
  bool automation = false;
  std::string certificateFile;
  std::vector<std::string> certificateHosts;
  bool mockCaptureDevices = false;
  std::string contextMenuLog;
  bool mainLoopWatch = false;
};

TestHooks* parseTestHooks(int argc, char** argv) {
  static TestHooks hooks;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--automation")
      hooks.automation = true;
    else if (argument.rfind("--test-certificate=", 0) == 0)
      hooks.certificateFile = argument.substr(19);
    else if (argument.rfind("--test-certificate-host=", 0) == 0)
      hooks.certificateHosts.push_back(argument.substr(24));
    else if (argument == "--mock-capture-devices")
      hooks.mockCaptureDevices = true;
    else if (argument.rfind("--context-menu-log=", 0) == 0)
      hooks.contextMenuLog = argument.substr(19);
    else if (argument == "--main-loop-watch")
      hooks.mainLoopWatch = true;
  }
  return &hooks;
}

bool testHooksWantAutomation(const TestHooks* hooks) { return hooks && hooks->automation; }
bool testHooksWantMockCaptureDevices(const TestHooks* hooks) { return hooks && hooks->mockCaptureDevices; }
const char* testHooksContextMenuLog(const TestHooks* hooks) {
  return hooks && !hooks->contextMenuLog.empty() ? hooks->contextMenuLog.c_str() : nullptr;
}

namespace {

// A timer every kTick ms: a tick that comes 100 ms or more late is told, so a
// test sees how long the main loop was busy with something else.
void watchMainLoop() {
  constexpr guint kTick = 20;
  static gint64 lastTick = g_get_monotonic_time();
  g_timeout_add(
      kTick,
      [](gpointer) -> gboolean {
        const gint64 now = g_get_monotonic_time();
        const gint64 late = (now - lastTick) / 1000 - kTick;
        if (late >= 100) g_printerr("main loop late: %lld ms\n", static_cast<long long>(late));
        lastTick = now;
        return G_SOURCE_CONTINUE;
      },
      nullptr);
}

}  // namespace

void applyTestHooksToContext(const TestHooks* hooks, WebKitWebContext* webContext, WebKitWebView* webView) {
  if (hooks->mainLoopWatch) watchMainLoop();
  if (!hooks->certificateFile.empty()) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_file(hooks->certificateFile.c_str(), &error);
    if (!certificate) {
      g_printerr("test certificate: %s\n", error->message);
    } else {
      for (const auto& host : hooks->certificateHosts) {
        webkit_web_context_allow_tls_certificate_for_host(webContext, certificate, host.c_str());
      }
    }
  }
  if (hooks->automation) {
    webkit_web_context_set_automation_allowed(webContext, TRUE);
    connectSignal<void(WebKitWebContext*, WebKitAutomationSession*)>(
        webContext, "automation-started", [webView](WebKitWebContext*, WebKitAutomationSession* session) {
          g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
          webkit_application_info_set_name(info, "helmark-desktop-test");
          webkit_application_info_set_version(info, 1, 0, 0);
          webkit_automation_session_set_application_info(session, info);
          connectSignal<WebKitWebView*(WebKitAutomationSession*)>(
              session, "create-web-view", [webView](WebKitAutomationSession*) { return webView; });
        });
  }
}

void applyTestHooksToWindow(const TestHooks* hooks, GtkWindow* window, WebKitWebView* webView) {
  // WebDriver ends its session by closing the view.
  connectSignal<void(WebKitWebView*)>(webView, "close",
                                      [window](WebKitWebView*) { gtk_widget_destroy(GTK_WIDGET(window)); });
  (void)hooks;
}

void reportTestHooksAtExit(const TestHooks*, std::size_t notificationServicesMade) {
  g_printerr("test hooks: %zu notification services made\n", notificationServicesMade);
}

}  // namespace helmark::gtk
