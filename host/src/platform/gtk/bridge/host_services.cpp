#include "platform/gtk/bridge/host_services.hpp"

#include "core/log_text.hpp"
#include "core/new_window_rule.hpp"
#include "core/notification_commands.hpp"
#include "core/shell_capability.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/guards/media_permissions.hpp"
#include "platform/gtk/web_view/private_scheme.hpp"
#include "platform/gtk/opener/url_launcher.hpp"

#include <utility>

namespace helmark::gtk {
namespace {

// A new window asked for by page content (window.open, a link with target
// "_blank") is never opened; its web address goes to the user's browser
// under the URL opener's scope.
void openInBrowserInstead(const ShellCapability& capability, const char* uri) {
  if (!uri) return;
  const std::optional<std::string> allowed = browserAddressForNewWindow(capability, uri);
  if (!allowed) return;
  launchDefaultHandler(*allowed, [address = *allowed](CommandResult result) {
    if (!result) {
      g_printerr("cannot open %s: %s\n", textForLog(address).c_str(), textForLog(result.error()).c_str());
    }
  });
}

constexpr char kFrameLoadFailedEvent[] = "helmark://frame-load-failed";
constexpr char kNetworkEvent[] = "helmark://network";

void refuseNewWindows(WebKitWebView* view, const ShellCapability& capability) {
  connectSignal<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      view, "decide-policy",
      [&capability](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
        auto* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        openInBrowserInstead(capability, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        webkit_policy_decision_ignore(decision);
        return TRUE;
      });
  connectSignal<GtkWidget*(WebKitWebView*, WebKitNavigationAction*)>(
      view, "create", [&capability](WebKitWebView*, WebKitNavigationAction* action) -> GtkWidget* {
        openInBrowserInstead(capability, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        return nullptr;
      });
}

}  // namespace

HostServices::HostServices(const HostBuilder& builder, const ApplicationContext& context, GtkWindow* window,
                           WebKitWebView* view, DesktopNotifications& notifications)
    : router_(*context.capability),
      windowControls_(window, GTK_WIDGET(view), [&notifications] { return notifications.takeActivationToken(); }),
      notifications_(notifications) {
  bridge_ = std::make_unique<CommandBridge>(view, builder, router_);
  notifications_.sendChannelsTo([bridge = bridge_.get()](long long channel, const nlohmann::json& message) {
    bridge->sendToChannel(channel, message);
  });
  addCommandGroups(*context.capability);
  refuseNewWindows(view, *context.capability);
  // Channels belong to one document of the shell page.
  shellLoads_ = SignalConnection::connect<void(WebKitWebView*, WebKitLoadEvent)>(
      view, "load-changed", [this](WebKitWebView* v, WebKitLoadEvent event) {
        if (event != WEBKIT_LOAD_COMMITTED || !isPrivateOriginUrl(webkit_web_view_get_uri(v))) return;
        notifications_.resetChannels();
        events_.reset();
      });
  // A framed document that cannot load leaves the shell waiting for a load
  // event that never comes: tell the shell, and the log, why.
  frameLoads_ = std::make_unique<FrameLoadWatch>(
      view, [this](const std::string& address, FrameLoadFailure failure, const std::string& detail) {
        const std::string_view reason = frameLoadFailureName(failure);
        g_printerr("frame load failed (%.*s): %s: %s\n", static_cast<int>(reason.size()), reason.data(),
                   textForLog(address).c_str(), textForLog(detail).c_str());
        emit(kFrameLoadFailedEvent, {{"url", address}, {"reason", reason}});
      });
  answerPermissionRequests(view, context.settings.companyDomain);
  // The engine's own online flag can stay false for minutes after the network
  // is back; the host's view of the network is handed to the shell as well.
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  networkAvailable_ = g_network_monitor_get_network_available(monitor);
  hold(kNetworkEvent, {{"online", networkAvailable_}});
  networkChanges_ = SignalConnection::connect<void(GNetworkMonitor*, gboolean)>(
      monitor, "network-changed", [this](GNetworkMonitor*, gboolean available) {
        if (static_cast<bool>(available) == networkAvailable_) return;
        networkAvailable_ = available;
        g_printerr("network %s\n", available ? "available" : "unavailable");
        hold(kNetworkEvent, {{"online", networkAvailable_}});
      });
}

HostServices::~HostServices() { notifications_.sendChannelsTo({}); }

// Every command group the page can reach, each with the handler that answers it.
void HostServices::addCommandGroups(const ShellCapability& capability) {
  auto sendToChannel = [this](long long channel, const nlohmann::json& message) {
    bridge_->sendToChannel(channel, message);
  };
  std::pair<const char*, CommandRouter::GroupHandler> groups[] = {
      {"window", windowCommandHandler(windowControls_)},
      {"opener", urlOpenerCommandHandler(capability, launchDefaultHandler)},
      {"notification", notificationCommandHandler(notifications_)},
      {"event", events_.commandHandler(sendToChannel)},
  };
  for (auto& [group, handler] : groups) router_.addGroup(group, std::move(handler));
}

void HostServices::hold(const std::string& event, nlohmann::json payload) {
  events_.hold(event, std::move(payload),
               [this](long long channel, const nlohmann::json& message) { bridge_->sendToChannel(channel, message); });
}

void HostServices::emit(std::string_view event, nlohmann::json payload) {
  const nlohmann::json message = HostEvents::message(event, std::move(payload));
  for (const long long channel : events_.channelsFor(event)) bridge_->sendToChannel(channel, message);
}

}  // namespace helmark::gtk
