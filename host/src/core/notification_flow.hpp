#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace helmark {

// When the notification service sends each Notify call, as decisions over
// plain data. Time is passed in (milliseconds of a monotonic clock), so the
// rules run as tables in tests; the back end only carries them out.
//
// At most `inFlight` calls are out at a time; the rest wait in order, up to
// `waitingLimit`, and more are refused. The call bound runs from when a call
// is sent: once it has passed the notification is reported failed and its
// slot is free again, so a hung server does not hold the queue; the call
// itself still waits, and its answer is then late. A notification that has
// waited `staleAfter` without being sent is reported failed and never sent.
class NotificationFlow {
 public:
  using Millis = std::int64_t;
  using Job = std::uint64_t;

  struct Limits {
    std::size_t inFlight;
    std::size_t waitingLimit;
    Millis callBound;
    Millis staleAfter;
  };

  explicit NotificationFlow(Limits limits) : limits_(limits) {}

  // False when the job is refused: too many wait already.
  bool admit(Job job, Millis now);
  // The jobs to send now, oldest first, as far as slots are free; each counts
  // as sent at `now`.
  std::vector<Job> next(Millis now);

  struct Expired {
    std::vector<Job> timedOut;  // sent, bound passed: report failed; the call still waits
    std::vector<Job> stale;     // never sent: report failed and drop
  };
  Expired expire(Millis now);

  enum class Answer {
    inTime,   // the page has not heard yet: this answer is its answer
    late,     // the page was told it failed; the server answered since
    unknown,  // not a call of this flow (already answered)
  };
  // The call of `job` was answered, with a notification or an error.
  Answer answered(Job job);

  // Refusals come in bursts: how many this burst has had so far, and, once
  // there is room again, the burst's count (handed out once; 0 otherwise).
  std::size_t refusedInBurst() const { return refused_; }
  std::size_t takeEndedBurst();

  // When expire() next has something to do, if ever.
  std::optional<Millis> nextDeadline() const;

  std::size_t waiting() const { return waiting_.size(); }
  std::size_t inFlight() const { return sent_.size(); }

 private:
  Limits limits_;
  std::deque<std::pair<Job, Millis>> waiting_;  // with when each was admitted
  std::map<Job, Millis> sent_;                  // within their bound, with when each was sent
  std::set<Job> overdue_;                       // reported failed, call still out
  std::size_t refused_ = 0;
};

// The desktop's flow: eight calls out at a time, 2 000 waiting, 3 s from
// sending to the page's answer, and at most ten times that spent waiting.
inline constexpr NotificationFlow::Limits kDesktopNotificationFlow{8, 2000, 3000, 30000};

}  // namespace helmark
