#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The notification service's session bus connection. It is made on first
// use, within a deadline (g_bus_get has none of its own); a connection that
// arrives after the deadline is still taken for later use. When the bus goes
// away the connection is let go, without ending the process as the shared
// connection would, and the next use connects anew. It hears the
// notification server's signals and hands them on.
class SessionBus {
 public:
  struct Signals {
    std::function<void(std::uint32_t serverId, const char* action)> actionInvoked;
    std::function<void(std::uint32_t serverId)> closed;
    std::function<void(std::uint32_t serverId, const char* token)> activationToken;
  };

  // `cancellable` is the service's: once cancelled, nothing here runs on.
  SessionBus(GCancellable* cancellable, int deadlineMs, Signals signals);
  // Every connect step still waiting is returned cancelled.
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // The connect step: `callback` runs once; connectFinish tells whether a
  // connection is open.
  void connectAsync(GAsyncReadyCallback callback, gpointer data);
  static bool connectFinish(GAsyncResult* result, GError** error);

  // The open connection, or null.
  GDBusConnection* connection() const { return connection_.get(); }
  // Changes with each new connection: answers cached for one are void for the next.
  std::uint64_t serial() const { return serial_; }

 private:
  struct Attempt;
  static void busGot_cb(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean deadline_cb(gpointer data);
  static void signal_cb(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer data);
  void adopt(GObjectPtr<GDBusConnection> bus);
  void drop();
  // Returns every waiting connect step: connected, or failed with `why`.
  void settle(const char* why);

  GObjectPtr<GCancellable> cancellable_;
  int deadlineMs_;
  Signals signals_;
  GObjectPtr<GDBusConnection> connection_;
  SignalConnection closedHandler_;
  std::vector<guint> subscriptions_;
  std::uint64_t serial_ = 0;
  std::uint64_t attempt_ = 0;
  SourceId deadline_;
  std::vector<GObjectPtr<GTask>> waiting_;
};

}  // namespace helmark::gtk
