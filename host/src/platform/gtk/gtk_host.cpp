#include <gtk/gtk.h>

#include <iostream>
#include <memory>
#include <string>

#include "platform/gtk/bridge/host_services.hpp"
#include "platform/gtk/clipboard/pasted_images.hpp"
#include "platform/gtk/guards/back_office_guards.hpp"
#include "platform/gtk/notifications/desktop_notifications.hpp"
#include "platform/gtk/storage/local_storage_keeper.hpp"
#include "platform/gtk/window/close_requests.hpp"
#include "platform/gtk/window/display_loss.hpp"
#include "platform/gtk/window/main_window.hpp"
#include "platform/gtk/web_view/private_scheme.hpp"
#include "platform/gtk/storage/profile_report.hpp"
#include "platform/gtk/web_view/browser_keys.hpp"
#include "platform/gtk/web_view/frame_title.hpp"
#include "platform/gtk/web_view/shell_web_view.hpp"
#include "platform/gtk/storage/profile_directory.hpp"
#include "platform/gtk/window/termination_signals.hpp"
#include "platform/gtk/test_hooks.hpp"
#include "platform/gtk/web_view/engine_launch_failures.hpp"
#include "platform/gtk/web_view/web_process_recovery.hpp"
#include "platform/host_platform.hpp"

namespace helmark::platform {
namespace {

// Assistive technology names the application after the accessible root,
// whose class answers with the program name (the id, which the desktop entry
// needs) and takes no other: its answer is replaced by the product's name.
void nameAccessibleApplication(const std::string& productName) {
  static std::string name;
  name = productName;
  AtkObject* root = atk_get_root();
  if (!root) return;
  ATK_OBJECT_GET_CLASS(root)->get_name = [](AtkObject*) -> const gchar* { return name.c_str(); };
}

// The back office's document title, which the shell gives its frame element;
// held, so that a shell that listens late still hears the last one.
constexpr char kFrameTitleEvent[] = "helmark://frame-title";

struct HostState {
  const HostBuilder* builder = nullptr;
  const ApplicationContext* context = nullptr;
  const gtk::TestHooks* hooks = nullptr;
  int exitStatus = kExitClosed;
  GtkWidget* window = nullptr;  // the window "main" while it exists
  // The one notification service: the page's notifications and the host's
  // own (downloads) go through it. It outlives everything that uses it.
  std::unique_ptr<gtk::DesktopNotifications> notifications;
  std::unique_ptr<gtk::Downloads> downloads;
  std::unique_ptr<gtk::HostServices> services;
  std::unique_ptr<gtk::WebProcessRecovery> recovery;
  std::unique_ptr<gtk::ProfileReport> profile;
  std::unique_ptr<gtk::LocalStorageKeeper> storage;
  std::unique_ptr<gtk::BrowserKeys> browserKeys;
  std::unique_ptr<gtk::FrameTitleWatch> frameTitle;
};

// Runs once the loop is ready: creates the window "main" and loads the shell.
gboolean createMainWindowWhenReady(gpointer data) {
  auto& state = *static_cast<HostState*>(data);
  const WindowDefinition& definition = state.context->configuration.windows.front();
  const Result<gtk::ShellWebView> created = gtk::createShellWebView(*state.context, state.hooks);
  if (!created) {
    std::cerr << "Failed to setup app: " << created.error() << std::endl;
    state.exitStatus = kExitStartupFailure;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  WebKitWebView* view = created->view;
  state.downloads = gtk::guardDownloadsAndPrinting(view, *state.context, *state.notifications);
  gtk::handPastedImages(view, state.context->settings.companyDomain);
  GtkWindow* window = gtk::createMainWindow(definition, state.context->windowIcon, view);
  gtk::applyTestHooksToWindow(state.hooks, window, view);
  gtk::closeOnRequestDuringPrompts(window);
  state.browserKeys = std::make_unique<gtk::BrowserKeys>(view);
  state.services =
      std::make_unique<gtk::HostServices>(*state.builder, *state.context, window, view, *state.notifications);
  state.frameTitle =
      std::make_unique<gtk::FrameTitleWatch>(view, [services = state.services.get()](const std::string& title) {
        services->hold(kFrameTitleEvent, {{"title", title}});
      });
  state.recovery = std::make_unique<gtk::WebProcessRecovery>(window, view);
  state.profile = std::make_unique<gtk::ProfileReport>(gtk::profileDirectory(state.context->configuration.identifier),
                                                       *state.services);
  if (!created->profileWritable) state.profile->unwritable(created->profileWritable.error());
  state.storage = std::make_unique<gtk::LocalStorageKeeper>(
      view, window, *state.context,
      [profile = state.profile.get()](const std::string& why) { profile->unwritable(why); },
      [profile = state.profile.get()] { profile->writable(); });
  const auto keepStorage = [storage = state.storage.get()] { storage->writeNow(); };
  gtk::keepBeforeEngineRestart(keepStorage);
  gtk::closeWhenDisplayIsLost(keepStorage);
  // Closing the only window ends the loop, and with it the process.
  state.window = GTK_WIDGET(window);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<HostState*>(data)->window = nullptr;
                     gtk_main_quit();
                   }),
                   &state);
  if (gtk::startedAfterEngineLaunchFailure()) {
    state.recovery->showStoppedAfterLaunchFailure();
  } else {
    webkit_web_view_load_uri(view, gtk::kShellPageUrl);
  }
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
  return G_SOURCE_REMOVE;
}

}  // namespace

int runHost(const HostBuilder& builder, const ApplicationContext& context, int argc, char** argv) {
  gtk::watchEngineLaunchFailures(argv);
  gtk::startedAfterEngineLaunchFailure();  // takes the mark out of the environment early
  // Debugging output too goes to standard error, beside the host's other lines.
  g_log_writer_default_set_use_stderr(TRUE);
  const gtk::TestHooks* hooks = gtk::parseTestHooks(argc, argv);
  // One id for WM_CLASS (name and class), the toolkit's program name and the
  // desktop entry, so the desktop ties the window to its entry and icon.
  g_set_prgname(context.configuration.identifier.c_str());
  g_set_application_name(context.configuration.productName.c_str());
  // GTK sees no command-line arguments: the program takes none.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = gdk_get_display_arg_name();
    std::cerr << "failed to run Veltrix customer service desktop app: cannot open display"
              << (display ? std::string(": ") + display : std::string()) << std::endl;
    return kExitStartupFailure;
  }
  // GTK's start derives the class from the program name, capitalised.
  gdk_set_program_class(context.configuration.identifier.c_str());
  nameAccessibleApplication(context.configuration.productName);
  HostState state;
  state.builder = &builder;
  state.context = &context;
  state.hooks = hooks;
  state.notifications = std::make_unique<gtk::DesktopNotifications>(
      context.configuration.productName, context.windowIcon, gtk::DesktopNotifications::ChannelSender());
  gtk::closeOnTerminationSignals(&state.window);
  g_idle_add(createMainWindowWhenReady, &state);
  gtk_main();
  // The framed documents report their storage once more after the window is gone.
  if (state.storage) state.storage->finishBeforeExit();
  state.notifications->withdrawShown();
  gtk::reportTestHooksAtExit(state.hooks, gtk::DesktopNotifications::servicesMade());
  return state.exitStatus;
}

}  // namespace helmark::platform
