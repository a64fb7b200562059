#pragma once

#include "core/notification_commands.hpp"

namespace helmark::win32 {

// The notification service until the Windows edition shows toasts: the page
// learns that notifications are not permitted, so the shell shows them as
// blocked instead of promising what it cannot show.
class UnavailableNotifications : public NotificationService {
 public:
  void queryPermission(CommandReply reply) override { reply(CommandResult(false)); }
  void requestPermission(CommandReply reply) override { reply(CommandResult("denied")); }
  void show(const nlohmann::json&, CommandReply reply) override {
    reply(Failure("desktop notifications are not available in this edition yet"));
  }
  void listenActions(const nlohmann::json&, CommandReply reply) override {
    reply(Failure("desktop notifications are not available in this edition yet"));
  }
};

}  // namespace helmark::win32
