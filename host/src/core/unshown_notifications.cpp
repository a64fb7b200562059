#include "core/unshown_notifications.hpp"

#include <algorithm>

namespace helmark {

std::optional<UnshownNotifications::Job> UnshownNotifications::keep(Job job, Millis postedAt) {
  const auto place = std::upper_bound(kept_.begin(), kept_.end(), postedAt,
                                      [](Millis at, const std::pair<Job, Millis>& kept) { return at < kept.second; });
  kept_.insert(place, {job, postedAt});
  if (kept_.size() <= limit_) return std::nullopt;
  const Job oldest = kept_.front().first;
  kept_.pop_front();
  return oldest;
}

std::vector<UnshownNotifications::Job> UnshownNotifications::dropExpired(Millis now) {
  std::vector<Job> expired;
  while (!kept_.empty() && now - kept_.front().second >= keepFor_) {
    expired.push_back(kept_.front().first);
    kept_.pop_front();
  }
  return expired;
}

UnshownNotifications::Due UnshownNotifications::takeAll(Millis now) {
  Due due{{}, dropExpired(now)};
  for (const auto& [job, postedAt] : kept_) due.retry.push_back(job);
  kept_.clear();
  return due;
}

UnshownNotifications::Due UnshownNotifications::takeOldest(Millis now) {
  Due due{{}, dropExpired(now)};
  if (!kept_.empty()) {
    due.retry.push_back(kept_.front().first);
    kept_.pop_front();
  }
  return due;
}

}  // namespace helmark
