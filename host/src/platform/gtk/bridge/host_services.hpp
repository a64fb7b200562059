#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "core/application_context.hpp"
#include "core/command_router.hpp"
#include "core/host_events.hpp"
#include "core/host_builder.hpp"
#include "platform/gtk/bridge/command_bridge.hpp"
#include "platform/gtk/notifications/desktop_notifications.hpp"
#include "platform/gtk/web_view/frame_load_watch.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window/gtk_window_controls.hpp"

namespace helmark::gtk {

// What the window "main" answers page commands with: the window controls, the
// notification service (the host's one, which outlives this), the URL opener,
// the host events, and the bridge that carries them.
class HostServices {
 public:
  HostServices(const HostBuilder& builder, const ApplicationContext& context, GtkWindow* window, WebKitWebView* view,
               DesktopNotifications& notifications);
  // Clicks stop reaching the page's channels.
  ~HostServices();
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  // Sends one occurrence of a host event to the page's listeners.
  void emit(std::string_view event, nlohmann::json payload);
  // A lasting state, told to the page now and whenever it listens anew.
  void hold(const std::string& event, nlohmann::json payload);

 private:
  void addCommandGroups(const ShellCapability& capability);

  CommandRouter router_;
  HostEvents events_;
  GtkWindowControls windowControls_;
  std::unique_ptr<CommandBridge> bridge_;
  DesktopNotifications& notifications_;
  std::unique_ptr<FrameLoadWatch> frameLoads_;
  // Both objects outlive this: the view lives until the process ends, the
  // network monitor is the process's own.
  SignalConnection shellLoads_;
  SignalConnection networkChanges_;
  bool networkAvailable_ = false;
};

}  // namespace helmark::gtk
