#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <string>

#include "core/command_result.hpp"
#include "core/embedded_asset_set.hpp"
#include "core/notification_flow.hpp"
#include "core/notification_request.hpp"
#include "core/pending_replies.hpp"
#include "core/unshown_notifications.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/notifications/notification_clicks.hpp"
#include "platform/gtk/notifications/notify_call.hpp"
#include "platform/gtk/notifications/server_capabilities.hpp"
#include "platform/gtk/notifications/session_bus.hpp"

namespace helmark::gtk {

// The D-Bus conversation of the notification service, as named steps in the
// manner of GIO: each step starts an operation and its `_cb` finishes it and
// starts the next, handing on the one GTask that carries the step's payload
// and the service's cancellable; every failure is returned from that task in
// one form. A step touches the service only while the cancellable is not
// cancelled: it is cancelled when the service goes away, which also unwinds
// every call in flight.
//
//   permission: connect -> GetServerInformation -> answered
//   show:       connect -> capabilities -> queued (NotificationFlow) -> Notify -> answered
//
// A notification that could not be shown is kept (UnshownNotifications) and
// goes the show steps again once a server answers; one the server shows after
// the page was told it failed stays up and clickable.
class NotificationConversation {
 public:
  NotificationConversation(std::string applicationName, WindowIcon icon);
  // Every reply still owed is answered with an error.
  ~NotificationConversation();
  NotificationConversation(const NotificationConversation&) = delete;
  NotificationConversation& operator=(const NotificationConversation&) = delete;

  // Answers whether a server answers: true/false, or "granted"/"denied" as text.
  void askPermission(CommandReply reply, bool asText);
  // Answers null once the server has shown the notification, or an error.
  // `onHostClick` is set for the host's own notifications.
  void show(NotificationRequest request, std::function<void()> onHostClick, CommandReply reply);

  NotificationClicks& clicks() { return clicks_; }

  // Closes every notification still on screen (the program is ending).
  void withdrawAll();

 private:
  struct Showing;
  struct Asking;

  static void askConnected_cb(GObject* source, GAsyncResult* result, gpointer data);
  static void askAnswered_cb(GObject* source, GAsyncResult* result, gpointer data);
  static void askDone_cb(GObject* source, GAsyncResult* result, gpointer data);

  static void showConnected_cb(GObject* source, GAsyncResult* result, gpointer data);
  static void showCapabilities_cb(GObject* source, GAsyncResult* result, gpointer data);
  void enqueue(GTask* task);
  void pump();
  void schedule(NotificationFlow::Millis now);
  static gboolean flowTimer_cb(gpointer data);
  void notifyStart(NotificationFlow::Job job);
  static void notify_cb(GObject* source, GAsyncResult* result, gpointer data);
  static void showDone_cb(GObject* source, GAsyncResult* result, gpointer data);
  void remember(GTask* task, std::uint32_t serverId);
  static void notShown(GTask* task, const std::string& why);
  void keepUnshown(GTask* task, NotificationFlow::Millis postedAt);  // unshown_retry.cpp
  void showUnshown(bool all);
  static gboolean retryUnshown_cb(gpointer data);

  GObjectPtr<GTask> take(NotificationFlow::Job job);
  void finish(PendingReplies::Ticket ticket, CommandResult result);

  GObjectPtr<GCancellable> cancellable_;
  PendingReplies replies_;
  SessionBus bus_;
  ServerCapabilities capabilities_;
  NotifyCallFrame frame_;
  NotificationClicks clicks_;
  NotificationFlow flow_{kDesktopNotificationFlow};
  NotificationFlow::Job lastJob_ = 0;
  // The show tasks the flow holds: waiting, or sent and within their bound.
  std::map<NotificationFlow::Job, GObjectPtr<GTask>> queued_;
  SourceId flowTimer_;
  // What no server could show, to show when one answers again: the oldest is
  // tried now and then, all of them once one is shown.
  UnshownNotifications unshown_{kUnshownNotificationsKept, kUnshownNotificationsKeptFor};
  std::map<UnshownNotifications::Job, GObjectPtr<GTask>> unshownTasks_;
  SourceId retryTimer_;
  bool retryScheduled_ = false;
};

}  // namespace helmark::gtk
