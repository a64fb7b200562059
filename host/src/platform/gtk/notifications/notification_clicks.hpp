#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/activation_tokens.hpp"
#include "core/notification_channels.hpp"
#include "core/shown_notifications.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// Where a click on a shown notification goes: the host's own notifications
// run their click action, the page's reach every registered page channel
// with the notification's id and extra map; clicks on notifications that are
// not ours go nowhere.
class NotificationClicks {
 public:
  using ChannelSender = std::function<void(long long channel, const nlohmann::json& message)>;

  NotificationClicks(GCancellable* cancellable, std::size_t remembered)
      : cancellable_(retainObject(cancellable)), remembered_(remembered), shown_(remembered) {}

  void sendChannelsTo(ChannelSender send) { send_ = std::move(send); }
  void listen(long long channel) { channels_.add(channel); }
  // The shell page was (re)loaded: its channels are gone.
  void resetChannels() { channels_.clear(); }

  void rememberPage(std::uint32_t serverId, nlohmann::json id, nlohmann::json extra) {
    shown_.rememberPage(serverId, std::move(id), std::move(extra));
  }
  void rememberHost(std::uint32_t serverId, std::function<void()> onClick) {
    shown_.rememberHost(serverId, std::move(onClick));
  }

  // The notifications still on screen, as far as they are remembered.
  std::vector<std::uint32_t> onScreen() const { return shown_.serverIds(); }
  void forgetAll() { shown_ = ShownNotifications(remembered_); }

  // The server's signals.
  void actionInvoked(std::uint32_t serverId, const char* action);
  void activationToken(std::uint32_t serverId, const char* token) { tokens_.received(serverId, token); }
  void closed(std::uint32_t serverId) {
    shown_.forget(serverId);
    tokens_.forget(serverId);
  }

  // The token the latest click on one of ours brought, once and while fresh:
  // what lets the window it asks for come forward (xdg-activation, startup id).
  std::optional<std::string> takeActivationToken();

 private:
  GObjectPtr<GCancellable> cancellable_;  // cancelled when the service goes: nothing is delivered after
  std::size_t remembered_;
  ShownNotifications shown_;
  NotificationChannels channels_;
  ChannelSender send_;
  ActivationTokens tokens_{64, 10000};
};

}  // namespace helmark::gtk
