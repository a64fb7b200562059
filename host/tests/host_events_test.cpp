#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host_events.hpp"

using namespace helmark;
using nlohmann::json;

namespace {

struct Sent {
  long long channel;
  json message;
  bool operator==(const Sent&) const = default;
};

CommandResult run(HostEvents& events, const std::string& command, const json& args, std::vector<Sent>* sent = nullptr) {
  CommandResult answer = Failure("not answered");
  events.commandHandler([&](long long channel, const json& message) {
    ASSERT_NE(sent, nullptr) << "nothing should be sent";
    ASSERT_TRUE(answer.has_value()) << "sent before the listen was answered";
    sent->push_back({channel, message});
  })(command, args, [&](CommandResult result) { answer = std::move(result); });
  return answer;
}

struct RefusedEventCase {
  const char* name;
  const char* command;
  json args;
  const char* error;
};

TEST(HostEvents, RefusesMalformedArgumentsAndOtherCommands) {
  const std::vector<RefusedEventCase> cases = {
      {"no event", "listen", {{"handler", 1}}, "invalid event arguments"},
      {"empty event", "listen", {{"event", ""}, {"handler", 1}}, "invalid event arguments"},
      {"event of another type", "listen", {{"event", 5}, {"handler", 1}}, "invalid event arguments"},
      {"event with a space", "listen", {{"event", "a b"}, {"handler", 1}}, "invalid event arguments"},
      {"event too long", "listen", {{"event", std::string(101, 'a')}, {"handler", 1}}, "invalid event arguments"},
      {"negative handler", "listen", {{"event", "a"}, {"handler", -1}}, "invalid event arguments"},
      {"handler as text", "listen", {{"event", "a"}, {"handler", "1"}}, "invalid event arguments"},
      {"handler too big", "listen", {{"event", "a"}, {"handler", 18446744073709551615ull}}, "invalid event arguments"},
      {"fractional handler", "listen", {{"event", "a"}, {"handler", 1.5}}, "invalid event arguments"},
      {"args not a record", "listen", json::array(), "invalid event arguments"},
      {"unlisten without id", "unlisten", {{"event", "a"}, {"handler", 1}}, "invalid event arguments"},
      {"emit", "emit", {{"event", "a"}}, "Command event|emit not found"},
      {"emitTo", "emitTo", {{"event", "a"}}, "Command event|emitTo not found"},
  };
  for (const auto& c : cases) {
    HostEvents events;
    const CommandResult result = run(events, c.command, c.args);
    EXPECT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
    EXPECT_TRUE(events.channelsFor("a").empty()) << c.name;
  }
}

TEST(HostEvents, ListenersPerEventInOrderOnceEachUntilUnlistenedOrReset) {
  HostEvents events;
  EXPECT_EQ(run(events, "listen", {{"event", "helmark://one"}, {"handler", 7}}).value(), json(7));
  EXPECT_TRUE(run(events, "listen", {{"event", "helmark://one"}, {"handler", 3}}).has_value());
  EXPECT_TRUE(run(events, "listen", {{"event", "helmark://one"}, {"handler", 7}}).has_value());  // already there
  EXPECT_TRUE(run(events, "listen", {{"event", "helmark://two"}, {"handler", 7}}).has_value());
  EXPECT_EQ(events.channelsFor("helmark://one"), (std::vector<long long>{7, 3}));
  EXPECT_EQ(events.channelsFor("helmark://two"), (std::vector<long long>{7}));
  EXPECT_TRUE(events.channelsFor("helmark://three").empty());

  EXPECT_TRUE(run(events, "unlisten", {{"event", "helmark://one"}, {"eventId", 7}}).has_value());
  EXPECT_TRUE(run(events, "unlisten", {{"event", "helmark://one"}, {"eventId", 99}}).has_value());  // unknown: nothing
  EXPECT_EQ(events.channelsFor("helmark://one"), (std::vector<long long>{3}));
  EXPECT_EQ(events.channelsFor("helmark://two"), (std::vector<long long>{7}));

  events.reset();
  EXPECT_TRUE(events.channelsFor("helmark://one").empty());
  EXPECT_TRUE(events.channelsFor("helmark://two").empty());
}

TEST(HostEvents, ListenersAreBounded) {
  HostEvents events;
  for (long long channel = 0; channel < static_cast<long long>(HostEvents::kMaxListeners); ++channel) {
    ASSERT_TRUE(run(events, "listen", {{"event", "e"}, {"handler", channel}}).has_value());
  }
  const CommandResult refused = run(events, "listen", {{"event", "e"}, {"handler", 1000}});
  EXPECT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "too many event listeners");
  EXPECT_TRUE(run(events, "listen", {{"event", "e"}, {"handler", 0}}).has_value());  // a repeat still answers
  EXPECT_EQ(events.channelsFor("e").size(), HostEvents::kMaxListeners);
}

TEST(HostEvents, AHeldEventReachesEveryListenerOnceNowAndLater) {
  HostEvents events;
  std::vector<Sent> sent;
  ASSERT_TRUE(run(events, "listen", {{"event", "held"}, {"handler", 1}}, &sent).has_value());
  ASSERT_TRUE(run(events, "listen", {{"event", "other"}, {"handler", 2}}, &sent).has_value());
  EXPECT_TRUE(sent.empty());
  events.hold("held", {{"why", "read-only"}}, [&](long long channel, const json& message) {
    sent.push_back({channel, message});
  });
  const json message = {{"event", "held"}, {"payload", {{"why", "read-only"}}}};
  EXPECT_EQ(sent, (std::vector<Sent>{{1, message}}));
  ASSERT_TRUE(run(events, "listen", {{"event", "held"}, {"handler", 3}}, &sent).has_value());
  ASSERT_TRUE(run(events, "listen", {{"event", "held"}, {"handler", 3}}, &sent).has_value());  // a repeat: not again
  ASSERT_TRUE(run(events, "listen", {{"event", "other"}, {"handler", 4}}, &sent).has_value());
  EXPECT_EQ(sent, (std::vector<Sent>{{1, message}, {3, message}}));
  events.reset();  // a reloaded shell page hears it again
  ASSERT_TRUE(run(events, "listen", {{"event", "held"}, {"handler", 1}}, &sent).has_value());
  EXPECT_EQ(sent.size(), 3u);

  // A new state replaces the held one.
  events.hold("held", {{"why", "full"}}, [&](long long channel, const json& message) {
    sent.push_back({channel, message});
  });
  EXPECT_EQ(sent.back(), (Sent{1, {{"event", "held"}, {"payload", {{"why", "full"}}}}}));
  ASSERT_TRUE(run(events, "listen", {{"event", "held"}, {"handler", 5}}, &sent).has_value());
  EXPECT_EQ(sent.back(), (Sent{5, {{"event", "held"}, {"payload", {{"why", "full"}}}}}));
  EXPECT_EQ(sent.size(), 5u);
}

TEST(HostEvents, MessageCarriesEventAndPayload) {
  EXPECT_EQ(HostEvents::message("helmark://x", {{"a", 1}}), (json{{"event", "helmark://x"}, {"payload", {{"a", 1}}}}));
}

}  // namespace
