// What the notification service keeps between the bus's answers and signals:
// the shown notifications for their clicks, the channels that hear them, and
// the replies still owed.

#include "core/shown_notifications.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notification_channels.hpp"
#include "core/pending_replies.hpp"

using namespace helmark;
using nlohmann::json;

namespace {

json pageMessage(const char* action, json id, json extra) {
  return {{"actionTypeId", action}, {"id", std::move(id)}, {"extra", std::move(extra)}};
}

TEST(ShownNotifications, AnActionOnAPageNotificationCarriesItsIdAndExtra) {
  ShownNotifications shown(10);
  shown.rememberPage(3, 123, {{"url", "/tickets"}});
  const struct {
    const char* name;
    std::uint32_t serverId;
    const char* action;
    std::optional<json> expected;
  } cases[] = {
      {"the default action", 3, "default", pageMessage("default", 123, {{"url", "/tickets"}})},
      {"another action, named as it came", 3, "reply", pageMessage("reply", 123, {{"url", "/tickets"}})},
      {"not ours", 4, "default", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto action = shown.actionOn(c.serverId, c.action);
    EXPECT_FALSE(action.hostClick) << c.name;
    EXPECT_EQ(action.pageMessage, c.expected) << c.name;
  }
}

TEST(ShownNotifications, AHostNotificationRunsItsClickOnTheDefaultActionOnly) {
  ShownNotifications shown(10);
  int clicks = 0;
  shown.rememberHost(5, [&] { ++clicks; });
  const auto other = shown.actionOn(5, "other");
  EXPECT_FALSE(other.hostClick);
  EXPECT_FALSE(other.pageMessage);
  const auto click = shown.actionOn(5, "default");
  ASSERT_TRUE(click.hostClick);
  EXPECT_FALSE(click.pageMessage) << "a host notification reaches no page channel";
  click.hostClick();
  EXPECT_EQ(clicks, 1);
}

TEST(ShownNotifications, ForgetsTheOldestPastTheLimitAndWhatTheServerClosed) {
  ShownNotifications shown(3);
  for (std::uint32_t id = 10; id >= 7; --id) shown.rememberPage(id, static_cast<int>(id), json::object());
  // Shown 10, 9, 8, 7: the oldest, 10, is gone although its id is the highest.
  EXPECT_FALSE(shown.actionOn(10, "default").pageMessage);
  for (std::uint32_t id : {9u, 8u, 7u}) EXPECT_TRUE(shown.actionOn(id, "default").pageMessage) << id;
  // Shown again: it is the newest now, and 8 goes next.
  shown.rememberPage(9, "again", json::object());
  shown.rememberPage(20, 20, json::object());
  EXPECT_EQ(shown.actionOn(9, "default").pageMessage, pageMessage("default", "again", json::object()));
  EXPECT_FALSE(shown.actionOn(8, "default").pageMessage);
  shown.forget(7);
  EXPECT_FALSE(shown.actionOn(7, "default").pageMessage);

  int clicks = 0;
  for (std::uint32_t id : {1u, 2u, 3u, 4u}) shown.rememberHost(id, [&] { ++clicks; });
  EXPECT_FALSE(shown.actionOn(1, "default").hostClick);
  EXPECT_TRUE(shown.actionOn(4, "default").hostClick);
  shown.forget(4);
  EXPECT_FALSE(shown.actionOn(4, "default").hostClick);
  EXPECT_TRUE(shown.actionOn(20, "default").pageMessage) << "the page's are kept apart from the host's";
  // What is still on screen, to withdraw at exit: the page's oldest first, then the host's.
  EXPECT_EQ(shown.serverIds(), (std::vector<std::uint32_t>{9, 20, 2, 3}));
}

TEST(NotificationChannels, EachChannelOnceInOrderUntilCleared) {
  NotificationChannels channels;
  for (long long channel : {4LL, 9LL, 4LL, 0LL}) channels.add(channel);
  EXPECT_EQ(channels.list(), (std::vector<long long>{4, 9, 0}));
  channels.clear();
  channels.add(2);
  EXPECT_EQ(channels.list(), (std::vector<long long>{2}));
}

TEST(PendingReplies, EachReplyIsHandedOutOnce) {
  PendingReplies replies;
  std::vector<std::string> answered;
  const auto reply = [&](std::string name) {
    return [&answered, name](CommandResult result) {
      answered.push_back(name + ":" + (result.has_value() ? "ok" : result.error()));
    };
  };
  const auto first = replies.hold(reply("first"));
  const auto second = replies.hold(reply("second"));
  const auto third = replies.hold(reply("third"));
  ASSERT_NE(first, second);
  replies.take(second)(CommandResult(nullptr));
  EXPECT_FALSE(replies.take(second)) << "answered twice";
  EXPECT_EQ(replies.size(), 2u);
  for (auto& owed : replies.takeAll()) owed(Failure("closed"));
  EXPECT_FALSE(replies.take(first));
  EXPECT_FALSE(replies.take(third));
  EXPECT_EQ(replies.size(), 0u);
  EXPECT_EQ(answered, (std::vector<std::string>{"second:ok", "first:closed", "third:closed"}));
}

}  // namespace
