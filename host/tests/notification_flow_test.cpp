// When Notify calls go out, as tables over time in milliseconds.

#include "core/notification_flow.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace helmark;

namespace {

using Jobs = std::vector<NotificationFlow::Job>;
using Answer = NotificationFlow::Answer;

// One thing that happens to the flow at a time, and what it must decide.
struct Event {
  // admit and refuse both offer jobs to the flow and differ only in the answer expected; the other
  // kinds each stand for one method of the flow.
  enum Kind { admit, refuse, send, expire, answer, deadline } kind;
  // The time handed to the flow, which reads no clock here. The answer and deadline events leave
  // it at 0, because the calls they make take no time.
  NotificationFlow::Millis at = 0;
  Jobs jobs = {};                                     // admit/refuse: the jobs offered; send: sent; expire: timed out
  Jobs stale = {};                                    // expire: gone stale
  Answer answered = {};                               // answer: for jobs[0]
  // Empty when no call is out and nothing waits, so there is no moment to wake up for.
  std::optional<NotificationFlow::Millis> next = {};  // deadline
};

// The events run in order against a single flow, so each one builds on the state left by those
// before it.
struct Scenario {
  const char* name;
  std::vector<Event> events;
};

Event admit(NotificationFlow::Millis at, Jobs jobs) { return {Event::admit, at, std::move(jobs)}; }
Event refuse(NotificationFlow::Millis at, Jobs jobs) { return {Event::refuse, at, std::move(jobs)}; }
Event send(NotificationFlow::Millis at, Jobs jobs) { return {Event::send, at, std::move(jobs)}; }
Event expire(NotificationFlow::Millis at, Jobs timedOut, Jobs stale = {}) {
  return {Event::expire, at, std::move(timedOut), std::move(stale)};
}
// Carries no time because answered() takes none: an answer is late when an earlier expire() has
// already reported the job, not by comparing clocks.
Event answer(NotificationFlow::Job job, Answer answered) { return {Event::answer, 0, {job}, {}, answered}; }
Event deadline(std::optional<NotificationFlow::Millis> next) { return {Event::deadline, 0, {}, {}, {}, next}; }

// Plays one scenario on a fresh flow, so scenarios cannot affect each other. Steps are counted
// from 1 in the messages, to match the position of the event in the table.
void run(const NotificationFlow::Limits& limits, const Scenario& scenario) {
  NotificationFlow flow(limits);
  int step = 0;
  for (const Event& event : scenario.events) {
    const std::string where = std::string(scenario.name) + ", event " + std::to_string(++step);
    switch (event.kind) {
      case Event::admit:
      case Event::refuse:
        // Jobs are offered one by one, so a list that overfills the queue would fail at the exact
        // job that finds no room.
        for (const auto job : event.jobs) EXPECT_EQ(flow.admit(job, event.at), event.kind == Event::admit) << where;
        break;
      case Event::send:
        // next() does more than look: the jobs it returns leave the queue and take up slots, and
        // their bound starts to run at this time.
        EXPECT_EQ(flow.next(event.at), event.jobs) << where;
        break;
      case Event::expire: {
        const NotificationFlow::Expired expired = flow.expire(event.at);
        EXPECT_EQ(expired.timedOut, event.jobs) << where;
        EXPECT_EQ(expired.stale, event.stale) << where;
        break;
      }
      case Event::answer:
        EXPECT_EQ(flow.answered(event.jobs.at(0)), event.answered) << where;
        break;
      case Event::deadline:
        EXPECT_EQ(flow.nextDeadline(), event.next) << where;
        break;
    }
  }
}

// Small limits, so that every rule shows in a few events: two calls out,
// three waiting, a bound of 3 000 ms and staleness after 10 000 ms.
constexpr NotificationFlow::Limits kSmall{2, 3, 3000, 10000};

TEST(NotificationFlow, SendsAsManyAsSlotsAllowInOrder) {
  // In the third scenario the answer for job 2 lets job 3 out at 100, yet the deadline stays at
  // 3000, because job 1 went out at 0 and job 3 is due only at 3100. In the fourth, a second
  // answer for job 1 is unknown, since a job answered in time is forgotten at once.
  const Scenario scenarios[] = {
      {"nothing waiting, nothing to send", {send(0, {}), deadline(std::nullopt)}},
      {"two at once, the third waits", {admit(0, {1, 2, 3}), send(0, {1, 2}), send(5, {}), deadline(3000)}},
      {"an answer in time frees a slot for the next",
       {admit(0, {1, 2, 3}), send(0, {1, 2}), answer(2, Answer::inTime), send(100, {3}), deadline(3000),
        answer(1, Answer::inTime), answer(3, Answer::inTime), deadline(std::nullopt)}},
      {"an error answered in time frees the slot as well",
       {admit(0, {1, 2, 3}), send(0, {1, 2}), answer(1, Answer::inTime), answer(1, Answer::unknown), send(10, {3})}},
      {"an answer for a job never sent is none of the flow's", {admit(0, {1}), answer(1, Answer::unknown)}},
  };
  for (const auto& scenario : scenarios) run(kSmall, scenario);
}

TEST(NotificationFlow, RefusesPastTheWaitingLimitUntilThereIsRoom) {
  // Only jobs admitted and not yet sent count against the limit of three. In the second scenario
  // sending 1 and 2 leaves only job 3 waiting, so 4 and 5 fill the queue again and 6 is refused.
  const Scenario scenarios[] = {
      {"three wait, the fourth is refused", {admit(0, {1, 2, 3}), refuse(0, {4, 5})}},
      {"sending makes room", {admit(0, {1, 2, 3}), send(0, {1, 2}), admit(1, {4, 5}), refuse(1, {6})}},
      {"calls out do not count as waiting", {admit(0, {1, 2}), send(0, {1, 2}), admit(0, {3, 4, 5}), refuse(0, {6})}},
  };
  for (const auto& scenario : scenarios) run(kSmall, scenario);
}

TEST(NotificationFlow, ACallPastItsBoundIsReportedAndItsAnswerIsLate) {
  // The bound is inclusive: a call sent at 0 is still in time at 2999 and times out at 3000. A
  // timed-out job is remembered for one late answer and is unknown after that. In the last
  // scenario job 3 goes out at 2000, so it expires at 5000, whatever happened to job 2 at 3000.
  const Scenario scenarios[] = {
      {"just within the bound nothing expires",
       {admit(0, {1}), send(0, {1}), expire(2999, {}), answer(1, Answer::inTime)}},
      {"at the bound it times out; the answer after that is late, once",
       {admit(0, {1}), send(0, {1}), expire(3000, {1}), answer(1, Answer::late), answer(1, Answer::unknown)}},
      {"a timed-out call frees its slot: a hung server does not hold the queue",
       {admit(0, {1, 2, 3}), send(0, {1, 2}), expire(3000, {1, 2}), send(3000, {3}), deadline(6000)}},
      {"each call's bound runs from its own sending",
       {admit(0, {1, 2, 3}), send(0, {1, 2}), answer(1, Answer::inTime), send(2000, {3}), deadline(3000),
        expire(3000, {2}), deadline(5000), expire(4999, {}), expire(5000, {3})}},
  };
  for (const auto& scenario : scenarios) run(kSmall, scenario);
}

TEST(NotificationFlow, ANotificationThatWaitsTooLongIsNeverSent) {
  // Staleness runs from admission and applies only while a job waits. Job 3, admitted at 100, is
  // still good at 10099 and stale at 10100. In the last scenario jobs 1 and 2 go out at 8000 and
  // time out at 11000 by the call bound, while job 3, waiting since 0, turns up as stale in the
  // same expire().
  const Scenario scenarios[] = {
      {"the oldest waiting decides the deadline when no call is out",
       {admit(0, {1, 2}), send(0, {1, 2}), expire(3000, {1, 2}), admit(4000, {3}), admit(5000, {4}), deadline(14000)}},
      {"stale at the limit, in order, and never sent",
       {admit(0, {1, 2}), send(0, {1, 2}), admit(100, {3}), admit(200, {4}), expire(3000, {1, 2}), expire(10099, {}),
        expire(10100, {}, {3}), expire(10200, {}, {4}), send(10200, {})}},
      {"timed out and stale in one look",
       {admit(0, {1, 2, 3}), send(8000, {1, 2}), expire(11000, {1, 2}, {3}), send(11000, {})}},
  };
  for (const auto& scenario : scenarios) run(kSmall, scenario);
}

TEST(NotificationFlow, CountsTheRefusalsOfABurstUntilThereIsRoom) {
  NotificationFlow flow(kSmall);
  // Fills all three waiting places, so that the next offer is the first to be refused.
  for (NotificationFlow::Job job = 1; job <= 3; ++job) ASSERT_TRUE(flow.admit(job, 0));
  EXPECT_EQ(flow.takeEndedBurst(), 0u) << "full, but nothing refused";
  const struct {
    NotificationFlow::Job offered;
    std::size_t soFar;
  } burst[] = {{4, 1}, {5, 2}, {6, 3}};
  for (const auto& step : burst) {
    EXPECT_FALSE(flow.admit(step.offered, 0));
    EXPECT_EQ(flow.refusedInBurst(), step.soFar);
  }
  // The count is handed out only once there is room again; asking while the queue is full must
  // neither return it nor reset it.
  EXPECT_EQ(flow.takeEndedBurst(), 0u) << "still full: the burst goes on";
  // Two jobs go out and one is left waiting, which ends the burst; the next call then hands out
  // its three refusals and sets the count back to zero.
  EXPECT_EQ(flow.next(0).size(), 2u);
  EXPECT_EQ(flow.takeEndedBurst(), 3u);
  EXPECT_EQ(flow.takeEndedBurst(), 0u) << "handed out once";
  EXPECT_EQ(flow.refusedInBurst(), 0u);
}

TEST(NotificationFlow, TheDesktopsLimits) {
  // Both ends are included, so range(1, 8) gives eight jobs.
  const auto range = [](NotificationFlow::Job from, NotificationFlow::Job to) {
    Jobs jobs;
    for (NotificationFlow::Job job = from; job <= to; ++job) jobs.push_back(job);
    return jobs;
  };
  // In the first scenario the eight sent jobs leave 1992 waiting, and 2001 to 2008 fill the queue
  // again. Job 2001 was refused before and is now taken, so a refusal leaves no trace of the job.
  // In the last, job 9 has waited since 0 and is stale at 30000, while 10 to 17 came at 3000 and
  // stay.
  const Scenario scenarios[] = {
      {"2 000 wait; the next of a burst is refused until eight calls have gone out",
       {admit(0, range(1, 2000)), refuse(0, {2001}), send(0, range(1, 8)), admit(1, range(2001, 2008)),
        refuse(1, {2009})}},
      {"a call is reported after 3 s out",
       {admit(0, {1}), send(0, {1}), deadline(3000), expire(2999, {}), expire(3000, {1})}},
      {"a notification is reported after 30 s waiting",
       {admit(0, range(1, 9)), send(0, range(1, 8)), expire(3000, range(1, 8)), admit(3000, range(10, 17)),
        deadline(30000), expire(29999, {}), expire(30000, {}, {9})}},
  };
  for (const auto& scenario : scenarios) run(kDesktopNotificationFlow, scenario);
}

}  // namespace
