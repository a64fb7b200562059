#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "core/application_context.hpp"
#include "core/command_router.hpp"
#include "core/host_events.hpp"
#include "core/host_builder.hpp"
#include "platform/gtk/command_bridge.hpp"
#include "platform/gtk/desktop_notifications.hpp"
#include "platform/gtk/frame_load_watch.hpp"
#include "platform/gtk/gtk_window_controls.hpp"

namespace helmark::gtk {

// What the window "main" answers page commands with: the window controls, the
// notification service, the URL opener, the host events, and the bridge that
// carries them.
class HostServices {
 public:
  HostServices(const HostBuilder& builder, const ApplicationContext& context, GtkWindow* window, WebKitWebView* view);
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
  std::unique_ptr<DesktopNotifications> notifications_;
  std::unique_ptr<FrameLoadWatch> frameLoads_;
  gulong networkHandler_ = 0;  // on the process's network monitor
  bool networkAvailable_ = false;
};

}  // namespace helmark::gtk
