#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace helmark {

// Bounds automatic restarts: at most `limit` within any `window` of time.
// Past that, none until reset() (the user asked to try again).
class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;

  RestartBudget(std::size_t limit, Clock::duration window) : limit_(limit), window_(window) {}

  // Whether a restart at `now` is allowed; an allowed one is counted.
  bool tryTake(Clock::time_point now) {
    while (!taken_.empty() && now - taken_.front() >= window_) taken_.pop_front();
    if (taken_.size() >= limit_) return false;
    taken_.push_back(now);
    return true;
  }

  void reset() { taken_.clear(); }

 private:
  std::size_t limit_;
  Clock::duration window_;
  std::deque<Clock::time_point> taken_;
};

}  // namespace helmark
