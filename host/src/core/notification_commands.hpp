#pragma once

#include <nlohmann/json.hpp>

#include "core/command_result.hpp"
#include "core/command_router.hpp"

namespace helmark {

// The notification commands that a back end carries out on the desktop's
// notification server.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void queryPermission(CommandReply reply) = 0;    // answers true or false
  virtual void requestPermission(CommandReply reply) = 0;  // answers "granted" or "denied"
  // options: the page's notification record; null when the page sent none.
  virtual void show(const nlohmann::json& options, CommandReply reply) = 0;
  // args: the command's whole argument record, {event, handler}.
  virtual void listenActions(const nlohmann::json& args, CommandReply reply) = 0;
};

CommandRouter::GroupHandler notificationCommandHandler(NotificationService& notifications);

}  // namespace helmark
