#include "platform/gtk/notifications/session_bus.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "platform/gtk/notifications/notification_server.hpp"

namespace helmark::gtk {

// One g_bus_get in flight: whom it is for, and which attempt it was, so
// that an answer after the deadline answers nobody.
struct SessionBus::Attempt {
  SessionBus* bus;
  std::uint64_t number;
};

SessionBus::SessionBus(GCancellable* cancellable, int deadlineMs, Signals signals)
    : cancellable_(retainObject(cancellable)), deadlineMs_(deadlineMs), signals_(std::move(signals)) {}

SessionBus::~SessionBus() {
  for (auto& task : std::exchange(waiting_, {})) {
    if (!g_task_return_error_if_cancelled(task.get())) returnFailure(task.get(), "notification service closed");
  }
  drop();
}

void SessionBus::connectAsync(GAsyncReadyCallback callback, gpointer data) {
  GObjectPtr<GTask> task(g_task_new(nullptr, cancellable_.get(), callback, data));
  if (connection_ && g_dbus_connection_is_closed(connection_.get())) drop();
  if (connection_) return g_task_return_boolean(task.get(), TRUE);
  waiting_.push_back(std::move(task));
  if (waiting_.size() > 1) return;  // one attempt answers them all
  GTask* attempt = g_task_new(nullptr, cancellable_.get(), nullptr, nullptr);
  g_task_set_task_data(attempt, new Attempt{this, ++attempt_}, [](gpointer a) { delete static_cast<Attempt*>(a); });
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), busGot_cb, attempt);
  deadline_.reset(g_timeout_add(deadlineMs_, deadline_cb, this));
}

bool SessionBus::connectFinish(GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

void SessionBus::busGot_cb(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GTask) attempt = G_TASK(data);
  g_autoptr(GError) error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
  if (g_task_return_error_if_cancelled(attempt)) return;  // the service is gone
  g_task_return_boolean(attempt, TRUE);
  const auto& [self, number] = *static_cast<Attempt*>(g_task_get_task_data(attempt));
  if (bus && !self->connection_) self->adopt(std::move(bus));
  if (number != self->attempt_) return;  // the deadline answered
  self->deadline_.reset();
  const std::string why = "session bus unavailable: " + notificationErrorText(error);
  self->settle(self->connection_ ? nullptr : why.c_str());
}

gboolean SessionBus::deadline_cb(gpointer data) {
  auto* self = static_cast<SessionBus*>(data);  // the source goes with it
  self->deadline_.forget();
  ++self->attempt_;  // a late connection is still taken, but answers nobody
  self->settle("session bus unavailable: timed out");
  return G_SOURCE_REMOVE;
}

void SessionBus::settle(const char* why) {
  for (auto& task : std::exchange(waiting_, {})) {
    if (why) {
      returnFailure(task.get(), why);
    } else {
      g_task_return_boolean(task.get(), TRUE);
    }
  }
}

void SessionBus::adopt(GObjectPtr<GDBusConnection> bus) {
  connection_ = std::move(bus);
  ++serial_;
  // The shared session connection would end the whole process when the bus
  // goes away. Here that only means no notifications until a bus is back.
  g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
  closedHandler_ = SignalConnection::connect<void(GDBusConnection*, gboolean, GError*)>(
      connection_.get(), "closed", [this](GDBusConnection*, gboolean, GError*) {
        g_printerr("session bus connection closed; notifications unavailable until a bus answers again\n");
        drop();
      });
  // GDBus calls no handler after its unsubscription, which comes with this object.
  for (const char* signal : {"ActionInvoked", "NotificationClosed", "ActivationToken"}) {
    subscriptions_.push_back(g_dbus_connection_signal_subscribe(
        connection_.get(), kNotificationBusName, kNotificationInterface, signal, kNotificationObjectPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, signal_cb, this, nullptr));
  }
}

void SessionBus::drop() {
  if (connection_) {
    for (const guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(connection_.get(), id);
  }
  subscriptions_.clear();
  closedHandler_.reset();
  connection_.reset();
}

void SessionBus::signal_cb(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                           GVariant* parameters, gpointer data) {
  const Signals& signals = static_cast<SessionBus*>(data)->signals_;
  const std::string_view name(signal);
  guint32 serverId = 0;
  const char* text = nullptr;
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    g_variant_get(parameters, "(u&s)", &serverId, &text);
    if (signals.actionInvoked) signals.actionInvoked(serverId, text);
  } else if (name == "ActivationToken" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    g_variant_get(parameters, "(u&s)", &serverId, &text);
    if (signals.activationToken) signals.activationToken(serverId, text);
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &serverId, &reason);
    if (signals.closed) signals.closed(serverId);
  }
}

}  // namespace helmark::gtk
