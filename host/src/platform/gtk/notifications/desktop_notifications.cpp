/*
 * Checks the arguments of notification commands and passes them to one NotificationConversation.
 * Malformed arguments are answered here, before the call returns; otherwise show requests and
 * permission queries hand their reply on to the conversation. Click channels and activation tokens
 * are kept by its clicks() part.
 */
#include "platform/gtk/notifications/desktop_notifications.hpp"

#include <atomic>
#include <optional>
#include <utility>

#include "core/notification_request.hpp"
#include "platform/gtk/notifications/notification_conversation.hpp"

namespace helmark::gtk {
namespace {

constexpr char kInvalidOptions[] = "invalid notification options";
constexpr char kInvalidListenArguments[] = "invalid notification listener arguments";

// An answer given before the call returns.
std::atomic<std::size_t> made{0};

// The result is dropped if the caller gave no reply function.
void answerNow(const CommandReply& reply, CommandResult result) {
  if (reply) reply(std::move(result));
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::string applicationName, WindowIcon icon, ChannelSender sendToChannel)
    : conversation_(std::make_unique<NotificationConversation>(std::move(applicationName), icon)) {
  conversation_->clicks().sendChannelsTo(std::move(sendToChannel));
  ++made;
}

// Counts constructions and does not go down: two services made and one destroyed still give 2.
std::size_t DesktopNotifications::servicesMade() { return made; }

// Defined here because unique_ptr needs the complete NotificationConversation to delete it, and
// the header only declares that class.
DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::queryPermission(CommandReply reply) {
  conversation_->askPermission(std::move(reply), false);
}

// Differs from queryPermission() only in the flag, which selects the text answer instead of the
// bool.
void DesktopNotifications::requestPermission(CommandReply reply) {
  conversation_->askPermission(std::move(reply), true);
}

void DesktopNotifications::show(const nlohmann::json& options, CommandReply reply) {
  std::optional<NotificationRequest> request = readNotificationRequest(options);
  if (!request) return answerNow(reply, Failure(kInvalidOptions));
  conversation_->show(std::move(*request), {}, std::move(reply));
}

void DesktopNotifications::showFromHost(const std::string& title, const std::string& body, const std::string& category,
                                        std::function<void()> onClick, CommandReply reply) {
  // The host's texts pass the page's checks too.
  std::optional<NotificationRequest> request = readNotificationRequest({{"title", title}, {"body", body}});
  if (!request) return answerNow(reply, Failure(kInvalidOptions));
  // Set after the check, which sees only title and body.
  request->category = category;
  // show() passes an empty callback for the page's notifications, so a host notification without
  // one gets a callback that does nothing, to stay distinct from those.
  if (!onClick) onClick = [] {};
  conversation_->show(std::move(*request), std::move(onClick), std::move(reply));
}

void DesktopNotifications::listenActions(const nlohmann::json& args, CommandReply reply) {
  const std::optional<long long> channel = readListenHandler(args);
  if (!channel) return answerNow(reply, Failure(kInvalidListenArguments));
  conversation_->clicks().listen(*channel);
  // Answered after the channel is registered, so the page hears of success only once its listener
  // is in place.
  answerNow(reply, CommandResult(nullptr));
}

void DesktopNotifications::sendChannelsTo(ChannelSender sendToChannel) {
  conversation_->clicks().sendChannelsTo(std::move(sendToChannel));
}

void DesktopNotifications::withdrawShown() { conversation_->withdrawAll(); }

std::optional<std::string> DesktopNotifications::takeActivationToken() {
  return conversation_->clicks().takeActivationToken();
}

void DesktopNotifications::resetChannels() { conversation_->clicks().resetChannels(); }

}  // namespace helmark::gtk
