#include "platform/gtk/notifications/server_capabilities.hpp"

#include <utility>

#include "platform/gtk/notifications/notification_server.hpp"

namespace helmark::gtk {

// The GetCapabilities call in flight: whom it is for, on which connection.
struct ServerCapabilities::Question {
  ServerCapabilities* owner;
  std::uint64_t serial;
};

namespace {

void returnList(GTask* task, ServerCapabilities::List list) {
  g_task_return_pointer(task, new ServerCapabilities::List(std::move(list)),
                        [](gpointer l) { delete static_cast<ServerCapabilities::List*>(l); });
}

}  // namespace

ServerCapabilities::ServerCapabilities(SessionBus& bus, GCancellable* cancellable, int timeoutMs)
    : bus_(bus), cancellable_(retainObject(cancellable)), timeoutMs_(timeoutMs) {}

ServerCapabilities::~ServerCapabilities() {
  for (auto& task : std::exchange(waiting_, {})) {
    if (!g_task_return_error_if_cancelled(task.get())) returnFailure(task.get(), "notification service closed");
  }
}

void ServerCapabilities::fetchAsync(GAsyncReadyCallback callback, gpointer data) {
  GObjectPtr<GTask> task(g_task_new(nullptr, cancellable_.get(), callback, data));
  if (known_ && knownFor_ == bus_.serial()) return returnList(task.get(), *known_);
  if (!bus_.connection()) return returnFailure(task.get(), "session bus unavailable");
  waiting_.push_back(std::move(task));
  if (waiting_.size() > 1) return;  // asked already
  GTask* question = g_task_new(nullptr, cancellable_.get(), nullptr, nullptr);
  g_task_set_task_data(question, new Question{this, bus_.serial()},
                       [](gpointer q) { delete static_cast<Question*>(q); });
  callNotificationServer(bus_.connection(), "GetCapabilities", nullptr, "(as)", timeoutMs_, cancellable_.get(),
                         answered_cb, question);
}

std::optional<ServerCapabilities::List> ServerCapabilities::fetchFinish(GAsyncResult* result, GError** error) {
  auto* list = static_cast<List*>(g_task_propagate_pointer(G_TASK(result), error));
  if (!list) return std::nullopt;
  List taken = std::move(*list);
  delete list;
  return taken;
}

void ServerCapabilities::prefetch() {
  if ((known_ && knownFor_ == bus_.serial()) || !bus_.connection()) return;
  fetchAsync(nullptr, nullptr);
}

void ServerCapabilities::answered_cb(GObject* source, GAsyncResult* result, gpointer data) {
  g_autoptr(GTask) question = G_TASK(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (g_task_return_error_if_cancelled(question)) return;  // the service is gone
  g_task_return_boolean(question, TRUE);
  const auto& [self, serial] = *static_cast<Question*>(g_task_get_task_data(question));
  auto waiting = std::exchange(self->waiting_, {});
  if (!reply) {
    const std::string why = "notification server unavailable: " + notificationErrorText(error);
    for (auto& task : waiting) returnFailure(task.get(), why);
    return;
  }
  List answered;
  g_autoptr(GVariantIter) iter = nullptr;
  g_variant_get(reply, "(as)", &iter);
  const char* capability = nullptr;
  while (g_variant_iter_next(iter, "&s", &capability)) answered.emplace_back(capability);
  if (serial == self->bus_.serial()) {
    self->known_ = answered;
    self->knownFor_ = serial;
  }
  for (auto& task : waiting) returnList(task.get(), answered);
}

}  // namespace helmark::gtk
