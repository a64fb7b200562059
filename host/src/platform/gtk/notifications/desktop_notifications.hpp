#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/command_result.hpp"
#include "core/embedded_asset_set.hpp"
#include "core/notification_commands.hpp"
#include "core/notification_flow.hpp"

namespace helmark::gtk {

class NotificationConversation;

// The host's notification service on the freedesktop notification interface
// (org.freedesktop.Notifications on the session bus), spoken with GDBus.
//
// Every bus operation is asynchronous and every answer to the page bounded:
// a call has kCallTimeoutMs from when it is sent, and a burst waits its turn
// in the service (kNotifyCallsInFlight), at most ten times that bound. A
// missing, hung or slow notification server never blocks the main loop. A
// notification that the server shows only after the page was
// told it failed is withdrawn (CloseNotification). All replies run
// on the main context, at most once each; argument errors are answered before
// the call returns. Replies still outstanding when the object is destroyed are
// answered then with the error "notification service closed", and nothing
// calls back into a destroyed object.
//
// Permission: the interface has none of its own. Here "granted" means that a
// notification server answers GetServerInformation on the session bus within
// the timeout; anything else (no bus, no server, an error, no answer in time)
// means "denied" / false. The answer is asked for anew on every query, so it
// tells the page the truth at the time of asking.
class DesktopNotifications : public NotificationService {
 public:
  // Delivers one host-to-page message on a page channel.
  using ChannelSender = std::function<void(long long channel, const nlohmann::json& message)>;

  static constexpr int kCallTimeoutMs = static_cast<int>(kDesktopNotificationFlow.callBound);
  // How long a Notify call still waits for a late answer, to withdraw the
  // notification that it shows after the page was told it failed.
  static constexpr int kLateAnswerTimeoutMs = 120000;
  // Notify calls sent at once; the rest wait in order, up to
  // kWaitingNotificationsLimit (more are refused at once).
  static constexpr int kNotifyCallsInFlight = static_cast<int>(kDesktopNotificationFlow.inFlight);
  static constexpr std::size_t kWaitingNotificationsLimit = kDesktopNotificationFlow.waitingLimit;
  // How many shown notifications are remembered for their click events:
  // every one of a burst as large as the waiting limit, at a few hundred
  // bytes each.
  static constexpr std::size_t kRememberedNotifications = kWaitingNotificationsLimit;

  DesktopNotifications(std::string applicationName, WindowIcon icon, ChannelSender sendToChannel);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void queryPermission(CommandReply reply) override;    // answers true or false (JSON bool)
  void requestPermission(CommandReply reply) override;  // answers "granted" or "denied"
  // options: the page's notification record {title, body, id, extra, autoCancel,
  // silent, ...}; answers null once the server has taken the notification, or
  // an error text.
  void show(const nlohmann::json& options, CommandReply reply) override;
  // A notification of the host's own, not the page's: a click on it (its
  // default action) runs `onClick` on the main loop and reaches no page
  // channel. `reply` answers as for show().
  // `category` is the desktop's notification category (core/notification_request.hpp).
  void showFromHost(const std::string& title, const std::string& body, const std::string& category,
                    std::function<void()> onClick, CommandReply reply);
  // args {event: "actionPerformed", handler: <channel id>}; answers null.
  void listenActions(const nlohmann::json& args, CommandReply reply) override;
  // Where click events for the page go; until this is set they go nowhere.
  void sendChannelsTo(ChannelSender sendToChannel);
  // The shell page was (re)loaded: forget all channels.
  void resetChannels();
  // The program is ending: its notifications still on screen are withdrawn,
  // since their clicks could no longer be served.
  void withdrawShown();

  // The activation token of the latest click on one of ours, once and while
  // fresh (see NotificationClicks).
  std::optional<std::string> takeActivationToken();

  // How many services this process has made.
  static std::size_t servicesMade();

 private:
  std::unique_ptr<NotificationConversation> conversation_;  // GDBus objects live there
};

}  // namespace helmark::gtk
