#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/notifications/session_bus.hpp"

namespace helmark::gtk {

// What the notification server can do (GetCapabilities), asked once per
// connection: callers that ask while the question is out all hear its one
// answer.
class ServerCapabilities {
 public:
  using List = std::vector<std::string>;

  ServerCapabilities(SessionBus& bus, GCancellable* cancellable, int timeoutMs);
  // Every fetch step still waiting is returned cancelled.
  ~ServerCapabilities();
  ServerCapabilities(const ServerCapabilities&) = delete;
  ServerCapabilities& operator=(const ServerCapabilities&) = delete;

  // The fetch step; needs a connection. fetchFinish gives the list, or
  // nullopt with the error.
  void fetchAsync(GAsyncReadyCallback callback, gpointer data);
  static std::optional<List> fetchFinish(GAsyncResult* result, GError** error);
  // Learns them before the first notification needs them.
  void prefetch();

 private:
  struct Question;
  static void answered_cb(GObject* source, GAsyncResult* result, gpointer data);

  SessionBus& bus_;
  GObjectPtr<GCancellable> cancellable_;
  int timeoutMs_;
  std::optional<List> known_;
  std::uint64_t knownFor_ = 0;  // the bus serial they belong to
  std::vector<GObjectPtr<GTask>> waiting_;
};

}  // namespace helmark::gtk
