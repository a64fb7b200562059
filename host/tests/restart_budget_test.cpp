#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/restart_budget.hpp"

using namespace helmark;
using namespace std::chrono_literals;

namespace {

TEST(RestartBudget, AllowsTheLimitWithinTheWindowThenNoneUntilTimePassesOrReset) {
  struct Step {
    std::chrono::seconds at;
    bool allowed;
  };
  // Three within a minute; each allowed restart counts for sixty seconds.
  const std::vector<Step> steps = {
      {0s, true},  {1s, true},   {2s, true},  {3s, false},  {59s, false}, {60s, true},
      {61s, true}, {61s, false}, {62s, true}, {63s, false}, {200s, true},
  };
  RestartBudget budget(3, 60s);
  const auto start = RestartBudget::Clock::time_point{};
  for (const auto& step : steps) {
    EXPECT_EQ(budget.tryTake(start + step.at), step.allowed) << "at " << step.at.count() << " s";
  }
  for (int i = 0; i < 2; ++i) budget.tryTake(start + 201s);
  EXPECT_FALSE(budget.tryTake(start + 202s));
  budget.reset();
  EXPECT_TRUE(budget.tryTake(start + 202s));
}

}  // namespace
