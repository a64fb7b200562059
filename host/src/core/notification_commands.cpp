#include "core/notification_commands.hpp"

#include "core/command_check.hpp"

namespace helmark {

CommandRouter::GroupHandler notificationCommandHandler(NotificationService& notifications) {
  return [&notifications](const std::string& command, const nlohmann::json& args, CommandReply reply) {
    if (command == "queryNotificationPermission") return notifications.queryPermission(std::move(reply));
    if (command == "requestNotificationPermission") return notifications.requestPermission(std::move(reply));
    if (command == "showNativeNotification") {
      auto options = args.find("options");
      return notifications.show(options == args.end() ? nlohmann::json() : *options, std::move(reply));
    }
    if (command == "listen_notification_actions") return notifications.listenActions(args, std::move(reply));
    reply(Failure(notFoundError("notification|" + command)));
  };
}

}  // namespace helmark
