#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace helmark {

// Notifications that no server could show (no bus, no server, an error, never
// sent), kept to be shown when a server answers again: the newest `limit`,
// each for `keepFor` milliseconds from when it was posted. The page was told
// of the failure at the time; this is about the agent still seeing it.
class UnshownNotifications {
 public:
  using Millis = std::int64_t;
  using Job = std::uint64_t;

  UnshownNotifications(std::size_t limit, Millis keepFor) : limit_(limit), keepFor_(keepFor) {}

  // Keeps `job`; returns the oldest, pushed out when full.
  std::optional<Job> keep(Job job, Millis postedAt);

  struct Due {
    std::vector<Job> retry;    // to show again, oldest first
    std::vector<Job> expired;  // kept too long: dropped
  };
  // Every one still within its time (a server answered again).
  Due takeAll(Millis now);
  // Only the oldest still within its time, to learn whether a server answers.
  Due takeOldest(Millis now);

  bool empty() const { return kept_.empty(); }

 private:
  std::vector<Job> dropExpired(Millis now);

  std::size_t limit_;
  Millis keepFor_;
  std::deque<std::pair<Job, Millis>> kept_;  // oldest posted first
};

// The desktop's: a minute of notifications, at most a hundred.
inline constexpr std::size_t kUnshownNotificationsKept = 100;
inline constexpr UnshownNotifications::Millis kUnshownNotificationsKeptFor = 60000;

}  // namespace helmark
