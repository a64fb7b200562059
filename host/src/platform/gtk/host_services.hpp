#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "core/application_context.hpp"
#include "core/command_router.hpp"
#include "core/host_builder.hpp"
#include "platform/gtk/command_bridge.hpp"
#include "platform/gtk/desktop_notifications.hpp"
#include "platform/gtk/gtk_window_controls.hpp"

namespace helmark::gtk {

// What the window "main" answers page commands with: the window controls, the
// notification service, the URL opener, and the bridge that carries them.
class HostServices {
 public:
  HostServices(const HostBuilder& builder, const ApplicationContext& context, GtkWindow* window, WebKitWebView* view);

 private:
  CommandRouter router_;
  GtkWindowControls windowControls_;
  std::unique_ptr<CommandBridge> bridge_;
  std::unique_ptr<DesktopNotifications> notifications_;
};

}  // namespace helmark::gtk
