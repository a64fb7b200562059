#include "core/notification_flow.hpp"

#include <algorithm>
#include <utility>

namespace helmark {

bool NotificationFlow::admit(Job job, Millis now) {
  if (waiting_.size() >= limits_.waitingLimit) {
    ++refused_;
    return false;
  }
  waiting_.emplace_back(job, now);
  return true;
}

std::vector<NotificationFlow::Job> NotificationFlow::next(Millis now) {
  std::vector<Job> sending;
  while (sent_.size() < limits_.inFlight && !waiting_.empty()) {
    const Job job = waiting_.front().first;
    waiting_.pop_front();
    sent_.emplace(job, now);
    sending.push_back(job);
  }
  return sending;
}

NotificationFlow::Expired NotificationFlow::expire(Millis now) {
  Expired expired;
  for (auto call = sent_.begin(); call != sent_.end();) {
    if (now - call->second < limits_.callBound) {
      ++call;
      continue;
    }
    expired.timedOut.push_back(call->first);
    overdue_.insert(call->first);
    call = sent_.erase(call);
  }
  while (!waiting_.empty() && now - waiting_.front().second >= limits_.staleAfter) {
    expired.stale.push_back(waiting_.front().first);
    waiting_.pop_front();
  }
  return expired;
}

std::size_t NotificationFlow::takeEndedBurst() {
  if (waiting_.size() >= limits_.waitingLimit) return 0;
  return std::exchange(refused_, 0);
}

NotificationFlow::Answer NotificationFlow::answered(Job job) {
  if (sent_.erase(job)) return Answer::inTime;
  if (overdue_.erase(job)) return Answer::late;
  return Answer::unknown;
}

std::optional<NotificationFlow::Millis> NotificationFlow::nextDeadline() const {
  std::optional<Millis> deadline;
  const auto consider = [&](Millis at) { deadline = deadline ? std::min(*deadline, at) : at; };
  for (const auto& [job, sentAt] : sent_) consider(sentAt + limits_.callBound);
  if (!waiting_.empty()) consider(waiting_.front().second + limits_.staleAfter);
  return deadline;
}

}  // namespace helmark
