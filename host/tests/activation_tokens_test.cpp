// The activation tokens that notification clicks bring, and which
// presentation or launch gets one.

#include "core/activation_tokens.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace helmark;

namespace {

// One scripted call on the token store. Kind decides which of the other fields count: Token reads
// serverId and token, Forget reads serverId, Click reads serverId and at, Take reads at alone.
// That is why the Take steps below write 0 and an empty text as fillers.
struct Step {
  enum Kind { Token, Forget, Click, Take } kind;
  std::uint32_t serverId = 0;
  const char* token = "";
  ActivationTokens::Millis at = 0;
};

// Each case replays its steps in order and lists what the Take steps got. The freshness case shows
// the inclusive bound: clicked at 1000 with a limit of 5000, a take at 6000 still gets "a", while
// one at 6001 gets nothing. In the last case the fourth token pushes out "a", so the click on 1
// lends nothing and the click on 2 still lends "b".
TEST(ActivationTokens, EachClickLendsItsOwnTokenOnceWhileFresh) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::optional<std::string>> taken;  // one per Take, in order
  } cases[] = {
      {"the clicked notification's token, once",
       {{Step::Token, 1, "a"}, {Step::Click, 1, "", 100}, {Step::Take, 0, "", 200}, {Step::Take, 0, "", 300}},
       {"a", std::nullopt}},
      {"another notification's token is not lent",
       {{Step::Token, 1, "a"}, {Step::Click, 2, "", 100}, {Step::Take, 0, "", 200}},
       {std::nullopt}},
      {"a click without a token voids the one before",
       {{Step::Token, 1, "a"}, {Step::Click, 1, "", 100}, {Step::Click, 2, "", 150}, {Step::Take, 0, "", 200}},
       {std::nullopt}},
      {"held up to its limit, not past it",
       {{Step::Token, 1, "a"},
        {Step::Token, 2, "b"},
        {Step::Click, 1, "", 1000},
        {Step::Take, 0, "", 6000},
        {Step::Click, 2, "", 1000},
        {Step::Take, 0, "", 6001}},
       {"a", std::nullopt}},
      {"a clock that went back voids it",
       {{Step::Token, 1, "a"}, {Step::Click, 1, "", 1000}, {Step::Take, 0, "", 999}},
       {std::nullopt}},
      {"a closed notification's token goes with it",
       {{Step::Token, 1, "a"}, {Step::Forget, 1}, {Step::Click, 1, "", 100}, {Step::Take, 0, "", 100}},
       {std::nullopt}},
      {"a second token for one notification replaces the first",
       {{Step::Token, 1, "a"}, {Step::Token, 1, "b"}, {Step::Click, 1, "", 100}, {Step::Take, 0, "", 100}},
       {"b"}},
      {"an empty token is none",
       {{Step::Token, 1, ""}, {Step::Click, 1, "", 100}, {Step::Take, 0, "", 100}},
       {std::nullopt}},
      {"past the limit the oldest unclicked token is forgotten",
       {{Step::Token, 1, "a"},
        {Step::Token, 2, "b"},
        {Step::Token, 3, "c"},
        {Step::Token, 4, "d"},
        {Step::Click, 1, "", 100},
        {Step::Take, 0, "", 100},
        {Step::Click, 2, "", 100},
        {Step::Take, 0, "", 100}},
       {std::nullopt, "b"}},
  };
  for (const auto& c : cases) {
    // Every case starts with an empty store that keeps three unclicked tokens and lends a clicked
    // one for 5000 milliseconds. The last case needs exactly this count, and the freshness case
    // exactly this time.
    ActivationTokens tokens(3, 5000);
    std::vector<std::optional<std::string>> taken;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::Token:
          tokens.received(step.serverId, step.token);
          break;
        case Step::Forget:
          tokens.forget(step.serverId);
          break;
        case Step::Click:
          tokens.clicked(step.serverId, step.at);
          break;
        case Step::Take:
          // A take that gets nothing is recorded too, so that results stay lined up with the
          // expected list.
          taken.push_back(tokens.take(step.at));
          break;
      }
    }
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

}  // namespace
