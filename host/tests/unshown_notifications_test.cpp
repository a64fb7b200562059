// What is kept of the notifications no server could show, over time in milliseconds.

#include "core/unshown_notifications.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace helmark;

namespace {

using Jobs = std::vector<UnshownNotifications::Job>;

TEST(UnshownNotifications, KeepsTheNewestWithinTheirTime) {
  const struct {
    const char* name;
    std::vector<std::pair<UnshownNotifications::Job, UnshownNotifications::Millis>> kept;  // job, posted at
    UnshownNotifications::Millis now;
    bool oldestOnly;
    Jobs retry;
    Jobs expired;
  } cases[] = {
      {"nothing kept", {}, 0, false, {}, {}},
      {"all within the minute, oldest posted first", {{2, 500}, {1, 100}, {3, 900}}, 60099, false, {1, 2, 3}, {}},
      {"a minute old is dropped", {{1, 100}, {2, 500}}, 60100, false, {2}, {1}},
      {"all dropped", {{1, 0}, {2, 1}}, 70000, false, {}, {1, 2}},
      {"only the oldest to learn whether a server answers", {{1, 100}, {2, 500}}, 1000, true, {1}, {}},
      {"the oldest within its time, after the dropped ones", {{1, 0}, {2, 500}, {3, 600}}, 60000, true, {2}, {1}},
  };
  for (const auto& c : cases) {
    UnshownNotifications unshown(3, 60000);
    for (const auto& [job, at] : c.kept) EXPECT_EQ(unshown.keep(job, at), std::nullopt) << c.name;
    const auto due = c.oldestOnly ? unshown.takeOldest(c.now) : unshown.takeAll(c.now);
    EXPECT_EQ(due.retry, c.retry) << c.name;
    EXPECT_EQ(due.expired, c.expired) << c.name;
  }
}

TEST(UnshownNotifications, PushesOutTheOldestWhenFullAndHandsEachOutOnce) {
  UnshownNotifications unshown(2, 60000);
  EXPECT_EQ(unshown.keep(1, 0), std::nullopt);
  EXPECT_EQ(unshown.keep(2, 10), std::nullopt);
  EXPECT_EQ(unshown.keep(3, 20), std::optional<UnshownNotifications::Job>(1));
  // One kept again after a failed retry takes its place by when it was posted.
  EXPECT_EQ(unshown.keep(4, 5), std::optional<UnshownNotifications::Job>(4));
  EXPECT_EQ(unshown.takeOldest(30).retry, Jobs{2});
  EXPECT_EQ(unshown.takeAll(30).retry, Jobs{3});
  EXPECT_TRUE(unshown.empty());
  EXPECT_TRUE(unshown.takeAll(30).retry.empty());
}

}  // namespace
