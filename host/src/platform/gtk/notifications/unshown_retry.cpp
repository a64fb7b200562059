#include <utility>

#include <gio/gio.h>

#include "platform/gtk/notifications/notification_conversation.hpp"
#include "platform/gtk/notifications/notification_server.hpp"

namespace helmark::gtk {
namespace {

// How often the oldest notification not shown is tried again.
constexpr guint kRetryUnshownMs = 2000;

}  // namespace

// What could not be shown is kept, and shown when a server answers again.

// --- what could not be shown: kept, and shown when a server answers again ----

void NotificationConversation::keepUnshown(GTask* task, NotificationFlow::Millis postedAt) {
  if (unshown_.empty()) g_printerr("notifications could not be shown; kept to show when a server answers again\n");
  const UnshownNotifications::Job key = ++lastJob_;
  unshownTasks_.emplace(key, retainObject(task));
  if (const auto pushedOut = unshown_.keep(key, postedAt)) {
    unshownTasks_.erase(*pushedOut);
    g_printerr("a notification not shown was dropped: %zu wait to be shown already\n", kUnshownNotificationsKept);
  }
  if (std::exchange(retryScheduled_, true)) return;
  retryTimer_.reset(g_timeout_add(kRetryUnshownMs, retryUnshown_cb, this));
}

gboolean NotificationConversation::retryUnshown_cb(gpointer data) {
  auto* self = static_cast<NotificationConversation*>(data);  // the source goes with the service
  self->retryTimer_.forget();
  self->retryScheduled_ = false;
  runGuarded([&] { self->showUnshown(false); });
  return G_SOURCE_REMOVE;
}

// Sends kept notifications through the show steps again: the oldest alone
// to learn whether a server answers, or all of them once one has.
void NotificationConversation::showUnshown(bool all) {
  if (unshown_.empty()) return;
  const UnshownNotifications::Millis now = g_get_monotonic_time() / 1000;
  const UnshownNotifications::Due due = all ? unshown_.takeAll(now) : unshown_.takeOldest(now);
  if (!due.expired.empty()) {
    g_printerr("%zu notifications not shown within %lld s; dropped\n", due.expired.size(),
               static_cast<long long>(kUnshownNotificationsKeptFor / 1000));
  }
  for (const auto job : due.expired) unshownTasks_.erase(job);
  for (const auto job : due.retry) {
    const auto found = unshownTasks_.find(job);
    if (found == unshownTasks_.end()) continue;
    GTask* task = found->second.release();
    unshownTasks_.erase(found);
    bus_.connectAsync(showConnected_cb, task);
  }
}

}  // namespace helmark::gtk
