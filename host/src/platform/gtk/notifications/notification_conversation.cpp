/*
 * Puts page and host notifications on screen through a D-Bus server and answers permission
 * questions, as chains of callbacks that carry one GTask. The task owns a payload with a raw
 * pointer back to the service and a ticket for the reply, which itself stays in replies_. A
 * request to show passes through enqueue into queued_; pump carries out what flow_ decides and
 * arms flowTimer_ for the next deadline. Returning a task can run its done callback at once, and
 * the reply may destroy the service, so code that goes on afterwards checks the cancellable before
 * touching members.
 */
#include "platform/gtk/notifications/notification_conversation.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/gtk/notifications/desktop_notifications.hpp"
#include "platform/gtk/notifications/notification_server.hpp"
#include "platform/gtk/window/attention.hpp"

namespace helmark::gtk {
namespace {

constexpr char kServiceClosed[] = "notification service closed";

// Monotonic microseconds become whole milliseconds, so 2,500,900 gives 2500, and a change of the
// wall clock does not move a deadline.
NotificationFlow::Millis nowMs() { return g_get_monotonic_time() / 1000; }

// Asks the task's own cancellable, which the task keeps referenced, so this works even after the
// service has been destroyed.
bool cancelled(GTask* task) { return g_cancellable_is_cancelled(g_task_get_cancellable(task)); }

// Replies run inside GLib callbacks and the destructor, so whatever they throw is logged and goes
// no further; an empty reply is skipped.
void answer(const CommandReply& reply, CommandResult result) noexcept {
  if (!reply) return;
  try {
    reply(std::move(result));
  } catch (const std::exception& error) {
    g_warning("notification reply failed: %s", error.what());
  } catch (...) {
    g_warning("notification reply failed");
  }
}

}  // namespace

// The payload of one permission question.
struct NotificationConversation::Asking {
  NotificationConversation* service;
  PendingReplies::Ticket reply;
  bool asText;
};

// The payload of one page or host notification on its way.
struct NotificationConversation::Showing {
  NotificationConversation* service;
  NotificationRequest request;
  std::function<void()> onHostClick;
  PendingReplies::Ticket reply;
  ServerCapabilities::List capabilities;
  NotificationFlow::Millis postedAt = 0;
  NotificationFlow::Job job = 0;
  bool returned = false;  // the page has its answer; the task may go on

  static Showing& of(GTask* task) { return *static_cast<Showing*>(g_task_get_task_data(task)); }
  // A GTask may be returned only once, yet a kept task travels the show steps again and a late
  // answer can follow a failure. The first outcome sets `returned`, and later calls to succeed or
  // fail do nothing.
  static void succeed(GTask* task, std::uint32_t serverId) {
    if (std::exchange(of(task).returned, true)) return;
    g_task_return_int(task, serverId);
  }
  static void fail(GTask* task, const std::string& why) {
    if (std::exchange(of(task).returned, true)) return;
    returnFailure(task, why);
  }
};

// Members initialise in declaration order, so cancellable_ exists before bus_, capabilities_ and
// clicks_ take it. The signal handlers capture this, which ties them to this one object.
NotificationConversation::NotificationConversation(std::string applicationName, WindowIcon icon)
    : cancellable_(g_cancellable_new()),
      bus_(cancellable_.get(), DesktopNotifications::kCallTimeoutMs,
           {[this](std::uint32_t id, const char* action) { runGuarded([&] { clicks_.actionInvoked(id, action); }); },
            [this](std::uint32_t id) { runGuarded([&] { clicks_.closed(id); }); },
            [this](std::uint32_t id, const char* token) { runGuarded([&] { clicks_.activationToken(id, token); }); }}),
      capabilities_(bus_, cancellable_.get(), DesktopNotifications::kCallTimeoutMs),
      frame_(std::move(applicationName), icon),
      clicks_(cancellable_.get(), DesktopNotifications::kRememberedNotifications) {}

// Cancelling comes first: the failures returned below may run showDone_cb, which then leaves
// without using the half-destroyed service. The replies are therefore answered separately at the
// end, from replies_, where the unanswered ones still sit.
NotificationConversation::~NotificationConversation() {
  g_cancellable_cancel(cancellable_.get());
  flowTimer_.reset();
  retryTimer_.reset();
  unshownTasks_.clear();  // their pages have their answers
  for (auto& [job, task] : std::exchange(queued_, {})) Showing::fail(task.get(), kServiceClosed);
  for (auto& reply : replies_.takeAll()) answer(reply, Failure(kServiceClosed));
}

// The ticket is taken out of replies_ before the reply runs. If the reply destroys the service,
// the destructor no longer finds it and cannot answer it twice; no member is used afterwards.
void NotificationConversation::finish(PendingReplies::Ticket ticket, CommandResult result) {
  answer(replies_.take(ticket), std::move(result));
}

// --- permission: whether a server answers GetServerInformation in time --------

void NotificationConversation::askPermission(CommandReply reply, bool asText) {
  // The reference made here travels as callback data from step to step; each callback adopts it
  // with g_autoptr and steals it again to hand it on.
  GTask* task = g_task_new(nullptr, cancellable_.get(), askDone_cb, nullptr);
  g_task_set_task_data(task, new Asking{this, replies_.hold(std::move(reply)), asText},
                       [](gpointer a) { delete static_cast<Asking*>(a); });
  bus_.connectAsync(askConnected_cb, task);
}

void NotificationConversation::askConnected_cb(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GTask) task = G_TASK(data);
  g_autoptr(GError) error = nullptr;
  if (!SessionBus::connectFinish(result, &error)) return g_task_return_error(task, g_steal_pointer(&error));
  NotificationConversation& self = *static_cast<Asking*>(g_task_get_task_data(task))->service;
  if (!self.bus_.connection()) return returnFailure(task, "session bus unavailable");
  callNotificationServer(self.bus_.connection(), "GetServerInformation", nullptr, "(ssss)",
                         DesktopNotifications::kCallTimeoutMs, self.cancellable_.get(), askAnswered_cb,
                         g_steal_pointer(&task));
}

void NotificationConversation::askAnswered_cb(GObject* source, GAsyncResult* result, gpointer data) {
  g_autoptr(GTask) task = G_TASK(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // Checked before the service is touched, because after cancellation the payload's pointer may
  // dangle. The connection used above comes from the callback's source, not from the service.
  if (g_task_return_error_if_cancelled(task)) return;
  if (!reply) return g_task_return_error(task, g_steal_pointer(&error));
  // A server is there: learn its capabilities before the first notification needs them.
  static_cast<Asking*>(g_task_get_task_data(task))->service->capabilities_.prefetch();
  g_task_return_boolean(task, TRUE);
}

void NotificationConversation::askDone_cb(GObject*, GAsyncResult* result, gpointer) {
  GTask* task = G_TASK(result);
  if (cancelled(task)) return;  // the service answered every reply as it went
  const Asking& asking = *static_cast<Asking*>(g_task_get_task_data(task));
  // Any failure (no bus, no server, no answer in time) means no permission.
  const bool granted = g_task_propagate_boolean(task, nullptr);
  runGuarded([&] {
    asking.service->finish(asking.reply,
                           asking.asText ? CommandResult(granted ? "granted" : "denied") : CommandResult(granted));
  });
}

// --- show: connect, capabilities, queued, Notify, answered --------------------

void NotificationConversation::show(NotificationRequest request, std::function<void()> onHostClick,
                                    CommandReply reply) {
  GTask* task = g_task_new(nullptr, cancellable_.get(), showDone_cb, nullptr);
  g_task_set_task_data(
      task, new Showing{this, std::move(request), std::move(onHostClick), replies_.hold(std::move(reply)), {}, nowMs()},
      [](gpointer s) { delete static_cast<Showing*>(s); });
  bus_.connectAsync(showConnected_cb, task);
}

void NotificationConversation::showConnected_cb(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GTask) task = G_TASK(data);
  g_autoptr(GError) error = nullptr;
  if (!SessionBus::connectFinish(result, &error)) return notShown(task, error->message);
  // C++17 evaluates the object expression before the arguments, so the task is read before
  // g_steal_pointer empties the variable.
  Showing::of(task).service->capabilities_.fetchAsync(showCapabilities_cb, g_steal_pointer(&task));
}

void NotificationConversation::showCapabilities_cb(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GTask) task = G_TASK(data);
  g_autoptr(GError) error = nullptr;
  std::optional<ServerCapabilities::List> capabilities = ServerCapabilities::fetchFinish(result, &error);
  if (!capabilities) return notShown(task, error->message);
  Showing& showing = Showing::of(task);
  showing.capabilities = std::move(*capabilities);
  runGuarded([&] { showing.service->enqueue(task); });
}

// The page hears within the call bound whether the notification was shown;
// the flow decides when each call goes out and when its bound has passed.
// The call itself waits longer, so that a late answer still arrives.
void NotificationConversation::enqueue(GTask* task) {
  Showing& showing = Showing::of(task);
  showing.job = ++lastJob_;
  // A refused job fails outright instead of going through notShown, so it is not kept for another
  // attempt. Only the first refusal of a burst is logged here; pump logs the total once the burst
  // has ended.
  if (!flow_.admit(showing.job, nowMs())) {
    if (flow_.refusedInBurst() == 1) {
      g_printerr("notification refused: %zu are waiting already; the refusals of this burst are counted\n",
                 flow_.waiting());
    }
    return Showing::fail(task, "failed to show notification: too many notifications waiting");
  }
  // Stored before pump runs, because pump may pick this very job and notifyStart looks it up here.
  queued_.emplace(showing.job, retainObject(task));
  pump();
}

// Gives null when the job is no longer held, which callers test for. A task taken out is not met
// again in queued_ by the destructor, should its answer end the service.
GObjectPtr<GTask> NotificationConversation::take(NotificationFlow::Job job) {
  const auto found = queued_.find(job);
  if (found == queued_.end()) return nullptr;
  GObjectPtr<GTask> task = std::move(found->second);
  queued_.erase(found);
  return task;
}

// Carries out the flow's decisions now. An answer to the page may end the
// service: nothing here runs on once the cancellable says so.
void NotificationConversation::pump() {
  // Referenced separately, because the member itself is gone once an answer has destroyed the
  // service.
  const GObjectPtr<GCancellable> guard = retainObject(cancellable_.get());
  const NotificationFlow::Millis now = nowMs();
  const NotificationFlow::Expired expired = flow_.expire(now);
  for (const NotificationFlow::Job job : expired.timedOut) {
    g_printerr("notification not shown within %d ms; reported as failed\n", DesktopNotifications::kCallTimeoutMs);
    // Uses fail, not notShown: a Notify call already out may still be answered, and keeping the
    // task for a retry as well could show it twice. The stale jobs below do go through notShown
    // and are kept.
    if (GObjectPtr<GTask> task = take(job)) Showing::fail(task.get(), "failed to show notification: timed out");
    if (g_cancellable_is_cancelled(guard.get())) return;
  }
  for (const NotificationFlow::Job job : expired.stale) {
    if (GObjectPtr<GTask> task = take(job)) {
      notShown(task.get(), "failed to show notification: the notification server is not answering");
    }
    if (g_cancellable_is_cancelled(guard.get())) return;
  }
  for (const NotificationFlow::Job job : flow_.next(now)) {
    notifyStart(job);
    if (g_cancellable_is_cancelled(guard.get())) return;
  }
  if (const std::size_t refused = flow_.takeEndedBurst()) {
    g_printerr("%zu notifications refused in a burst beyond %zu waiting\n", refused,
               DesktopNotifications::kWaitingNotificationsLimit);
  }
  schedule(now);
}

void NotificationConversation::schedule(NotificationFlow::Millis now) {
  const std::optional<NotificationFlow::Millis> deadline = flow_.nextDeadline();
  if (!deadline) return flowTimer_.reset();
  // A deadline already passed is clamped to zero: with now at 5000 and a deadline of 4990 the
  // difference is -10, which as a guint would be a wait of nearly 50 days.
  flowTimer_.reset(
      g_timeout_add(static_cast<guint>(std::max<NotificationFlow::Millis>(0, *deadline - now)), flowTimer_cb, this));
}

gboolean NotificationConversation::flowTimer_cb(gpointer data) {
  auto* self = static_cast<NotificationConversation*>(data);  // the source goes with the service
  // This source ends with the return below, so its id is dropped before pump, whose schedule
  // stores the id of a new timer in the same member.
  self->flowTimer_.forget();
  runGuarded([&] { self->pump(); });
  return G_SOURCE_REMOVE;
}

void NotificationConversation::notifyStart(NotificationFlow::Job job) {
  GDBusConnection* connection = bus_.connection();
  if (!connection) {
    // Nothing can be sent, so the flow is told at once that the job is over instead of waiting for
    // an answer that cannot come.
    flow_.answered(job);
    if (GObjectPtr<GTask> task = take(job))
      notShown(task.get(), "failed to show notification: session bus unavailable");
    return;
  }
  GTask* task = queued_.at(job).get();
  const Showing& showing = Showing::of(task);
  // The call takes a reference of its own, since pump may drop the one in queued_ at the timeout
  // while the answer is still out.
  callNotificationServer(connection, "Notify",
                         frame_.parameters(notifyContentFor(showing.request, showing.capabilities)), "(u)",
                         DesktopNotifications::kLateAnswerTimeoutMs, cancellable_.get(), notify_cb, g_object_ref(task));
}

void NotificationConversation::notify_cb(GObject* source, GAsyncResult* result, gpointer data) {
  g_autoptr(GTask) task = G_TASK(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (cancelled(task)) return Showing::fail(task, kServiceClosed);
  Showing& showing = Showing::of(task);
  NotificationConversation& self = *showing.service;
  guint32 serverId = 0;
  if (reply) g_variant_get(reply, "(u)", &serverId);
  runGuarded([&] {
    const NotificationFlow::Answer answered = self.flow_.answered(showing.job);
    if (answered == NotificationFlow::Answer::unknown) return;
    const GObjectPtr<GTask> held = self.take(showing.job);
    if (reply) {
      // Up and clickable, even when the page was told it failed.
      if (answered == NotificationFlow::Answer::late) {
        g_printerr("notification %u was shown after the page had been told it failed; kept up\n", serverId);
      }
      // On screen now: the window asks for attention if the agent is elsewhere.
      notificationShownForAttention(presentationOf(showing.request.category).asksAttention);
      // Remembered before succeeding: a click then finds its target at once, and succeed may run
      // the page's reply, which can destroy the service.
      self.remember(task, serverId);
      Showing::succeed(task, serverId);
      if (!cancelled(task)) self.showUnshown(true);  // a server answers again
    } else {
      notShown(task, "failed to show notification: " + notificationErrorText(error));
    }
    // Both branches above may have ended the service, so the task's cancellable is asked again
    // before self is used.
    if (!cancelled(task) && answered == NotificationFlow::Answer::inTime) self.pump();
  });
}

void NotificationConversation::showDone_cb(GObject*, GAsyncResult* result, gpointer) {
  GTask* task = G_TASK(result);
  if (cancelled(task)) return;  // the service answered every reply as it went
  g_autoptr(GError) error = nullptr;
  g_task_propagate_int(task, &error);  // the server's id, remembered by the Notify step
  Showing& showing = Showing::of(task);
  NotificationConversation& self = *showing.service;
  runGuarded(
      [&] { self.finish(showing.reply, error ? CommandResult(Failure(error->message)) : CommandResult(nullptr)); });
}

void NotificationConversation::notShown(GTask* task, const std::string& why) {
  Showing::fail(task, why);  // the page's answer, once; it may end the service
  // postedAt is the time show() was called, so what is handed on dates from the request and not
  // from this failure.
  if (!cancelled(task)) Showing::of(task).service->keepUnshown(task, Showing::of(task).postedAt);
}

void NotificationConversation::remember(GTask* task, std::uint32_t serverId) {
  Showing& showing = Showing::of(task);
  // The presence of a click action decides the kind. Both branches move data out of the payload,
  // so call this only once the notification is on screen and the task needs no further attempt.
  if (showing.onHostClick) {
    clicks_.rememberHost(serverId, std::move(showing.onHostClick));
  } else {
    clicks_.rememberPage(serverId, std::move(showing.request.id), std::move(showing.request.extra));
  }
}

}  // namespace helmark::gtk

namespace helmark::gtk {

void NotificationConversation::withdrawAll() {
  GDBusConnection* connection = bus_.connection();
  // Copied before forgetAll empties the list, which happens even when there is no connection to
  // close anything over.
  const std::vector<std::uint32_t> shown = clicks_.onScreen();
  clicks_.forgetAll();
  if (!connection || shown.empty()) return;
  for (const std::uint32_t serverId : shown) {
    // No cancellable is passed, so cancelling the service afterwards does not stop these calls.
    callNotificationServer(connection, "CloseNotification", g_variant_new("(u)", serverId), nullptr,
                           DesktopNotifications::kCallTimeoutMs, nullptr, nullptr, nullptr);
  }
  // Nothing waits for the answers, but the calls must leave before the process does.
  g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

}  // namespace helmark::gtk
