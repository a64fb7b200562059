/*
 * Sends JSON command messages through a CommandRouter and checks which notification service call
 * each one reaches, with what argument, and what comes back. The fixture registers the handler as
 * the "notification" group with a recording service behind it, so a test can compare the reply
 * with the recorded call. Commands that reach no service call must still be answered, with an
 * error that tells a name refused by the ACL from one that is granted but not found. The last test
 * calls the handler without the router, to see its own answer to a name the ACL would stop first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_router.hpp"
#include "core/notification_commands.hpp"
#include "core/shell_capability.hpp"

using namespace helmark;

namespace {

// Records which service call each command reached, with what, and answers
// with a text naming the call so that a reply can be told from another.
class RecordingNotifications : public NotificationService {
 public:
  struct Call {
    std::string name;
    nlohmann::json argument;
  };
  // In order of arrival. It grows until a test clears it, so a test that runs several commands
  // either clears it before each or expects it to stay empty throughout.
  std::vector<Call> calls;

  // The permission calls carry no argument, so null is recorded for them and the table can compare
  // every call in the same way.
  void queryPermission(CommandReply reply) override { answer("queryPermission", nullptr, reply); }
  void requestPermission(CommandReply reply) override { answer("requestPermission", nullptr, reply); }
  void show(const nlohmann::json& options, CommandReply reply) override { answer("show", options, reply); }
  void listenActions(const nlohmann::json& args, CommandReply reply) override { answer("listenActions", args, reply); }

 private:
  // Records the call before replying, and replies before returning, so both the record and the
  // answer are there once dispatch is done.
  void answer(const char* name, nlohmann::json argument, const CommandReply& reply) {
    calls.push_back({name, std::move(argument)});
    reply(CommandResult(std::string("answered by ") + name));
  }
};

struct NotificationCommands : ::testing::Test {
  NotificationCommands() : router(shellCapability()) {
    router.addGroup("notification", notificationCommandHandler(notifications));
  }
  // Returns the one answer to a message. The result starts as a failure, so a command that is
  // never answered cannot pass for a served one, and the count catches a second reply. The
  // callback writes to locals by reference, so this works only for replies that arrive before
  // dispatch returns.
  CommandResult send(const std::string& text) {
    CommandResult result = Failure("no answer");
    int answers = 0;
    router.dispatch({"main", true}, text, [&](CommandResult r) {
      result = std::move(r);
      ++answers;
    });
    EXPECT_EQ(answers, 1) << text;
    return result;
  }
  // Declared before the router so that it is destroyed after it: the handler registered there
  // calls this very object.
  RecordingNotifications notifications;
  CommandRouter router;
};

struct ServedCase {
  const char* message;
  const char* call;
  nlohmann::json argument;  // what the service call received
};

TEST_F(NotificationCommands, HandsEachCommandToItsServiceCall) {
  const nlohmann::json options = {{"title", "新消息"}, {"body", "工单 7"}, {"id", 7}};
  const nlohmann::json listen = {{"event", "actionPerformed"}, {"handler", 12}};
  const ServedCase cases[] = {
      {R"({"command":"notification|queryNotificationPermission"})", "queryPermission", nullptr},
      {R"({"command":"notification|requestNotificationPermission","args":{}})", "requestPermission", nullptr},
      // the notification record is the "options" argument; without one the service gets null
      {R"({"command":"notification|showNativeNotification","args":{"options":{"title":"新消息","body":"工单 7","id":7}}})",
       "show", options},
      {R"({"command":"notification|showNativeNotification","args":{"title":"新消息"}})", "show", nullptr},
      {R"({"command":"notification|showNativeNotification"})", "show", nullptr},
      {R"({"command":"notification|showNativeNotification","args":{"options":"text"}})", "show", "text"},
      // listening gets the whole argument record, whichever form it takes
      {R"({"command":"notification|listen_notification_actions","args":{"event":"actionPerformed","handler":12}})",
       "listenActions", listen},
      {R"({"command":"notification|listen_notification_actions"})", "listenActions", nlohmann::json::object()},
  };
  // One fixture serves all the rows, so the calls are cleared before each; otherwise the count of
  // one below would fail from the second row on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    notifications.calls.clear();
    const CommandResult result = send(c.message);
    // Stops the test here on an error reply, since value() below needs a result.
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result.value(), std::string("answered by ") + c.call);
    ASSERT_EQ(notifications.calls.size(), 1u);
    EXPECT_EQ(notifications.calls[0].name, c.call);
    EXPECT_EQ(notifications.calls[0].argument, c.argument);
  }
}

struct RefusedCommandCase {
  const char* command;
  const char* error;
};

TEST_F(NotificationCommands, AnswersEveryOtherCommandWithoutReachingTheService) {
  const RefusedCommandCase cases[] = {
      // granted, but carried out by nothing here
      {"notification|show", "Command notification|show not found"},
      {"notification|batch", "Command notification|batch not found"},
      {"notification|cancel", "Command notification|cancel not found"},
      {"notification|getPending", "Command notification|getPending not found"},
      {"notification|getActive", "Command notification|getActive not found"},
      {"notification|removeActive", "Command notification|removeActive not found"},
      {"notification|registerActionTypes", "Command notification|registerActionTypes not found"},
      {"notification|checkPermissions", "Command notification|checkPermissions not found"},
      {"notification|permissionState", "Command notification|permissionState not found"},
      {"notification|createChannel", "Command notification|createChannel not found"},
      {"notification|deleteChannel", "Command notification|deleteChannel not found"},
      {"notification|listChannels", "Command notification|listChannels not found"},
      // the listener's second form of its name is never granted
      {"notification|listenNotificationActions", "Command notification|listenNotificationActions not allowed by ACL"},
      {"notification|removeNotificationListener", "Command notification|removeNotificationListener not allowed by ACL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Builds a message without "args", for example {"command":"notification|show"}; the outcome is
    // decided by the name alone.
    const CommandResult result = send(std::string(R"({"command":")") + c.command + R"("})");
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
  // Checked once after the loop: nothing clears the calls in between, so a single one from any row
  // would show here.
  EXPECT_TRUE(notifications.calls.empty());
}

// Through the router this name ends in "not allowed by ACL". Called directly, the handler answers
// "not found" instead, and puts the group in front of the bare command name itself.
TEST(NotificationCommandHandler, AnswersACommandOfItsOwnGroupOnlyByItsFirstName) {
  RecordingNotifications notifications;
  const auto handler = notificationCommandHandler(notifications);
  // Starts as a success, so the error compared below can only come from the handler's reply.
  CommandResult result = CommandResult(nullptr);
  handler("listenNotificationActions", {{"event", "actionPerformed"}, {"handler", 1}},
          [&](CommandResult r) { result = std::move(r); });
  EXPECT_EQ(result.error(), "Command notification|listenNotificationActions not found");
  EXPECT_TRUE(notifications.calls.empty());
}

}  // namespace
