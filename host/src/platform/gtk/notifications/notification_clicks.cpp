#include "platform/gtk/notifications/notification_clicks.hpp"

#include <vector>

namespace helmark::gtk {

void NotificationClicks::actionInvoked(std::uint32_t serverId, const char* action) {
  const ShownNotifications::Action what = shown_.actionOn(serverId, action);
  if (what.hostClick || what.pageMessage) tokens_.clicked(serverId, g_get_monotonic_time() / 1000);
  if (what.hostClick) {
    try {
      what.hostClick();
    } catch (...) {
      g_warning("notification service: a host notification's click failed");
    }
    return;
  }
  if (!what.pageMessage || !send_) return;  // not one of ours
  // D-Bus strings are valid UTF-8, so the message serialises. A channel's
  // delivery may end the service: the list and the guard are this call's own.
  const std::vector<long long> targets = channels_.list();
  const GObjectPtr<GCancellable> guard = cancellable_ ? retainObject(cancellable_.get()) : nullptr;
  const ChannelSender send = send_;
  for (const long long channel : targets) {
    if (g_cancellable_is_cancelled(guard.get())) return;
    try {
      send(channel, *what.pageMessage);
    } catch (...) {
      g_warning("notification service: channel %lld did not take an action event", channel);
    }
  }
}

std::optional<std::string> NotificationClicks::takeActivationToken() {
  return tokens_.take(g_get_monotonic_time() / 1000);
}

}  // namespace helmark::gtk
