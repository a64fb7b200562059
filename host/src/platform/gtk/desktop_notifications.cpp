/*
 * Shows desktop notifications through the session bus's notification server and carries clicks
 * back to page channels or to a host callback. A request passes from show() through
 * withConnection(), withCapabilities() and notify() to sendNotify(), and these steps may finish
 * later in the GLib main loop. State holds the connection, the queue and the ids of shown
 * notifications, and asynchronous callbacks reach it through a weak reference. The server's id
 * links a Notify answer to later ActionInvoked and NotificationClosed signals. Nothing here locks,
 * so calls and callbacks have to run on one main-context thread.
 */
#include "platform/gtk/desktop_notifications.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/product_identity.hpp"
#include "core/notification_request.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

constexpr char kBusName[] = "org.freedesktop.Notifications";
constexpr char kObjectPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kDefaultAction[] = "default";
constexpr char kDefaultActionLabel[] = "打开";
constexpr char kInvalidOptions[] = "invalid notification options";
constexpr char kInvalidListenArguments[] = "invalid notification listener arguments";
constexpr std::uint8_t kNormalUrgency = 1;

struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;

// A GLib main-context source, removed when the owner goes away.
class SourceId {
 public:
  SourceId() = default;
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  ~SourceId() { reset(); }
  // Removes the current source before storing the new id; 0 means none, so a plain reset() just
  // stops the timer. When a source ends itself, forget() has to clear the id, or a later reset
  // would try to remove a source that no longer exists.
  void reset(guint id = 0) {
    if (id_) g_source_remove(id_);
    id_ = id;
  }
  // The source removed itself (its callback returned G_SOURCE_REMOVE).
  void forget() { id_ = 0; }

 private:
  guint id_ = 0;
};

// One signal subscription on a connection, dropped with its owner.
class Subscription {
 public:
  Subscription(GDBusConnection* connection, guint id)
      : connection_(static_cast<GDBusConnection*>(g_object_ref(connection))), id_(id) {}
  // The moved-from object gives up its id, so its destructor does not unsubscribe. The vector that
  // holds these objects relies on this when it grows and moves them.
  Subscription(Subscription&& other) noexcept : connection_(std::move(other.connection_)), id_(other.id_) {
    other.id_ = 0;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription& operator=(Subscription&&) = delete;
  ~Subscription() {
    if (connection_ && id_) g_dbus_connection_signal_unsubscribe(connection_.get(), id_);
  }

 private:
  GObjectPtr<GDBusConnection> connection_;
  guint id_;
};

// The text of an error for the page, without GDBus's remote-error prefix.
std::string errorText(const GError* error) {
  if (!error) return "unknown error";
  // Stripping edits the message in place, so it is done on a copy and the caller's error stays as
  // it was.
  g_autoptr(GError) copy = g_error_copy(error);
  g_dbus_error_strip_remote_error(copy);
  return copy->message ? copy->message : "unknown error";
}

// GLib's string variants need valid UTF-8. The length is passed along, so an embedded null byte
// fails the check too, while empty text passes.
bool isValidText(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// The window icon as a PNG file in the user's runtime directory, so that
// each Notify names it instead of carrying its pixels. Empty when it cannot
// be written; the caller then sends the pixels.
std::string writeIconFile(const WindowIcon& icon) {
  constexpr int kSize = WindowIcon::kSize;
  // Four bytes per pixel: an icon of 32 by 32, for example, would need 32 * 32 * 4 = 4096 bytes.
  // Another length is refused here, because GdkPixbuf is given only a pointer and would read the
  // full square from it.
  if (icon.rgba.size() != std::size_t{kSize} * kSize * 4) return {};
  // The pixbuf borrows the pixels and has no destroy function for them, so `icon` must stay alive
  // until the PNG is encoded.
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize,
                                                          kSize * 4, nullptr, nullptr);
  g_autofree gchar* png = nullptr;
  gsize pngSize = 0;
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &png, &pngSize, "png", &error, nullptr)) return {};
  g_autofree gchar* folder = g_build_filename(g_get_user_runtime_dir(), APPLICATION_IDENTIFIER, nullptr);
  g_autofree gchar* path = g_build_filename(folder, "notification-icon.png", nullptr);
  if (g_mkdir_with_parents(folder, 0700) != 0 ||
      !g_file_set_contents(path, png, static_cast<gssize>(pngSize), &error)) {
    // A failed mkdir leaves `error` null and reports through errno, while a failed write fills
    // `error`; hence the two sources for the message.
    g_printerr("notification icon not written (%s); notifications carry its pixels\n",
               error ? error->message : g_strerror(errno));
    return {};
  }
  g_autofree gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  return uri ? uri : std::string();
}

// Replies run inside GLib callbacks, whose C frames an exception must not cross, so whatever a
// reply throws is logged and dropped here. An empty reply is accepted and ignored.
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

// What show() takes: the page's record, and for the host's own notifications
// what a click on one does.
struct NotificationRequest : helmark::NotificationRequest {
  std::function<void()> onHostClick;  // set for the host's own notifications
};

// Moves the parsed page record into the wider type and leaves onHostClick empty, which is how
// remember() later tells a page's notification from the host's own.
std::optional<NotificationRequest> readRequest(const nlohmann::json& options) {
  auto read = readNotificationRequest(options);
  if (!read) return std::nullopt;
  NotificationRequest request;
  static_cast<helmark::NotificationRequest&>(request) = std::move(*read);
  return request;
}

}  // namespace

struct DesktopNotifications::State {
  using Owner = std::weak_ptr<State*>;
  // A connection or the reason there is none.
  using ConnectionWaiter = std::function<void(State&, GDBusConnection*, const std::string& error)>;
  // The server's capabilities, or null and the reason they are unknown.
  using CapabilityWaiter = std::function<void(State&, const std::vector<std::string>*, const std::string& error)>;
  using CallDone = std::function<void(State&, GVariant* result, const GError* error)>;

  // What the page gave for one shown notification, plus its place in shownOrder. With the stored
  // iterator forget() removes the list entry without a search; list iterators stay valid while
  // other entries come and go.
  struct Remembered {
    nlohmann::json id;
    nlohmann::json extra;
    std::list<guint32>::iterator age;
  };

  State(std::string name, WindowIcon icon, ChannelSender sender)
      : applicationName(std::move(name)), send(std::move(sender)), windowIcon(icon), cancellable(g_cancellable_new()) {}

  // The weak references expire first, so a callback that the cancellation brings about finds no
  // owner and returns. Cancelled calls still complete in the main loop, where they free their own
  // BusRequest or Pending.
  ~State() {
    self.reset();  // pending callbacks see an expired owner from here on
    waitingNotifications.clear();
    g_cancellable_cancel(cancellable.get());
    connectDeadline.reset();
    dropConnection();
  }

  std::string applicationName;
  ChannelSender send;
  WindowIcon windowIcon;
  bool iconPrepared = false;  // iconUri or iconPixels, on the first notification
  std::string iconUri;        // file:// URI of the icon as a PNG
  BytesPtr iconPixels;        // its pixels, only when the file cannot be written
  // Callbacks keep a weak reference to this cell and lock it when they start, to learn whether the
  // State still exists. Locking yields the pointer but does not extend the State's life.
  std::shared_ptr<State*> self = std::make_shared<State*>(this);
  GObjectPtr<GCancellable> cancellable;

  GObjectPtr<GDBusConnection> connection;
  gulong closedHandler = 0;  // on `connection`
  // Goes up with each adopted connection, so an answer can tell whether a newer connection has
  // come since it was asked for.
  std::uint64_t connectionSerial = 0;
  std::vector<Subscription> subscriptions;
  bool connecting = false;
  std::uint64_t connectAttempt = 0;
  SourceId connectDeadline;
  std::vector<ConnectionWaiter> connectionWaiters;

  std::optional<std::vector<std::string>> capabilities;  // of the current connection
  bool capabilitiesInFlight = false;
  std::vector<CapabilityWaiter> capabilityWaiters;

  std::map<guint32, Remembered> shown;  // server id -> what the page gave
  std::map<guint32, std::function<void()>> hostClicks;  // server id -> the host's own click action
  std::list<guint32> shownOrder;        // oldest first
  std::vector<long long> channels;      // in order of registration

  // --- the connection -----------------------------------------------------

  void withConnection(ConnectionWaiter waiter) {
    // The connection may have closed before its signal was handled, so that is checked on use.
    // With an open connection the waiter runs at once, before this method returns; otherwise it
    // runs later from the main loop.
    if (connection && g_dbus_connection_is_closed(connection.get())) dropConnection();
    if (connection) {
      waiter(*this, connection.get(), {});
      return;
    }
    connectionWaiters.push_back(std::move(waiter));
    // Callers that arrive during a pending attempt only join the list; one g_bus_get and one
    // deadline serve them together.
    if (connecting) return;
    connecting = true;
    g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), onBusReady, new BusRequest{self, ++connectAttempt});
    // g_bus_get has no timeout of its own; the waiters get one.
    connectDeadline.reset(g_timeout_add_full(
        G_PRIORITY_DEFAULT, kCallTimeoutMs,
        [](gpointer data) -> gboolean {
          if (auto owner = static_cast<Owner*>(data)->lock()) (*owner)->onConnectDeadline();
          return G_SOURCE_REMOVE;
        },
        new Owner(self), [](gpointer data) { delete static_cast<Owner*>(data); }));
  }

  struct BusRequest {
    Owner owner;
    std::uint64_t attempt;
  };

  static void onBusReady(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BusRequest> pending(static_cast<BusRequest*>(data));
    g_autoptr(GError) error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
    auto owner = pending->owner.lock();
    if (!owner) return;
    State& state = **owner;
    // A bus is kept even if its attempt has timed out. Say attempt 1 expires: the deadline raises
    // the counter to 2 and the next use starts attempt 3. If the bus of attempt 1 arrives now, it
    // is adopted, but 1 is not 3, so the waiters stay until attempt 3 finishes and then get the
    // connection already in place.
    if (bus && !state.connection) state.adopt(std::move(bus));
    if (!state.connecting || pending->attempt != state.connectAttempt) return;  // the deadline answered
    state.connecting = false;
    state.connectDeadline.reset();
    state.flushConnectionWaiters(state.connection ? std::string() : "session bus unavailable: " + errorText(error));
  }

  void onConnectDeadline() {
    connectDeadline.forget();
    // Cleared before the waiters run, so one that asks for a connection again starts a new attempt
    // instead of joining the expired one.
    connecting = false;
    ++connectAttempt;  // a late connection is still adopted, but answers nobody
    flushConnectionWaiters("session bus unavailable: timed out");
  }

  void flushConnectionWaiters(const std::string& error) {
    // The list is moved out first, because a waiter may call withConnection() again and add to it
    // during the loop. The connection is read anew for each waiter, since an earlier one may have
    // changed it.
    auto waiters = std::exchange(connectionWaiters, {});
    Owner owner = self;
    for (auto& waiter : waiters) {
      if (owner.expired()) return;
      waiter(*this, connection.get(), connection ? std::string() : error);
    }
  }

  void adopt(GObjectPtr<GDBusConnection> bus) {
    connection = std::move(bus);
    ++connectionSerial;
    // Another connection may lead to another server, so the old capability list no longer counts.
    capabilities.reset();
    // The shared session connection would end the whole process when the bus
    // goes away. Here that only means no notifications until a bus is back:
    // the closed connection is let go, and the next use connects anew.
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
    closedHandler = g_signal_connect_data(
        connection.get(), "closed",
        G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
          auto owner = static_cast<Owner*>(data)->lock();
          if (!owner) return;
          g_printerr("session bus connection closed; notifications unavailable until a bus answers again\n");
          (*owner)->dropConnection();
        }),
        new Owner(self), [](gpointer data, GClosure*) { delete static_cast<Owner*>(data); }, GConnectFlags(0));
    // Both subscriptions are limited to the server's bus name, interface and object path. Each
    // gets its own weak reference, which GLib frees once the subscription is gone.
    for (const char* signal : {"ActionInvoked", "NotificationClosed"}) {
      const guint id = g_dbus_connection_signal_subscribe(
          connection.get(), kBusName, kInterface, signal, kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal,
          new Owner(self), [](gpointer data) { delete static_cast<Owner*>(data); });
      subscriptions.emplace_back(connection.get(), id);
    }
  }

  // Undoes adopt() and may be called without a connection. The closed handler is disconnected
  // while the connection is still held, because the session connection is shared within the
  // process and can live on after this reference is released. Queued and remembered notifications
  // are left as they are.
  void dropConnection() {
    subscriptions.clear();
    if (connection && closedHandler) g_signal_handler_disconnect(connection.get(), closedHandler);
    closedHandler = 0;
    connection.reset();
    capabilities.reset();
  }

  // --- calls ----------------------------------------------------------------

  void call(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType, CallDone done,
            int timeoutMs = kCallTimeoutMs) {
    struct Pending {
      Owner owner;
      CallDone done;
    };
    // The call takes over a floating `parameters`. A reply of another type than replyType arrives
    // as an error, so `done` can unpack its result with a fixed format. NO_AUTO_START keeps the
    // call from launching a server: with none running, it fails.
    g_dbus_connection_call(
        bus, kBusName, kObjectPath, kInterface, method, parameters, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // Owned again as soon as the callback starts, so it is freed on the early return as
          // well. When the State is gone, `done` is destroyed without being called.
          std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
          g_autoptr(GError) error = nullptr;
          g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          auto owner = pending->owner.lock();
          if (!owner) return;
          try {
            pending->done(**owner, reply, error);
          } catch (...) {
            g_warning("notification service: a D-Bus answer could not be handled");
          }
        },
        new Pending{self, std::move(done)});
  }

  void withCapabilities(GDBusConnection* bus, CapabilityWaiter waiter) {
    if (capabilities) {
      waiter(*this, &*capabilities, {});
      return;
    }
    capabilityWaiters.push_back(std::move(waiter));
    if (capabilitiesInFlight) return;
    capabilitiesInFlight = true;
    // Taken when the call goes out. If the serial was 4 then and is 5 when the answer comes, the
    // waiters still get the list, but it is not cached for the newer connection.
    const std::uint64_t serial = connectionSerial;
    call(bus, "GetCapabilities", nullptr, "(as)", [serial](State& state, GVariant* reply, const GError* error) {
      state.capabilitiesInFlight = false;
      std::vector<std::string> answered;
      if (reply) {
        g_autoptr(GVariantIter) iter = nullptr;
        g_variant_get(reply, "(as)", &iter);
        const char* capability = nullptr;
        while (g_variant_iter_next(iter, "&s", &capability)) answered.emplace_back(capability);
        if (serial == state.connectionSerial) state.capabilities = answered;
      }
      // Moved out before the calls, as a waiter may ask for capabilities again. A failed call is
      // not cached, so the next request asks the server anew.
      auto waiters = std::exchange(state.capabilityWaiters, {});
      const std::string failure = reply ? std::string() : "notification server unavailable: " + errorText(error);
      Owner owner = state.self;
      for (auto& waiter : waiters) {
        if (owner.expired()) return;
        waiter(state, reply ? &answered : nullptr, failure);
      }
    });
  }

  // Whether a notification server answers GetServerInformation in time.
  void probeServer(std::function<void(bool)> done) {
    withConnection([done = std::move(done)](State& state, GDBusConnection* bus, const std::string&) {
      if (!bus) {
        done(false);
        return;
      }
      state.call(bus, "GetServerInformation", nullptr, "(ssss)",
                 [done](State& state, GVariant* reply, const GError*) {
                   // Fetches the capabilities ahead with a waiter that does nothing, so a later
                   // show() can find them cached. The answer to `done` does not wait for them.
                   if (reply && !state.capabilities && state.connection) {
                     state.withCapabilities(state.connection.get(),
                                            [](State&, const std::vector<std::string>*, const std::string&) {});
                   }
                   done(reply != nullptr);
                 });
    });
  }

  // --- notifications ------------------------------------------------------

  void show(NotificationRequest&& request, CommandReply reply);

  void prepareIcon() {
    // The flag is set before the work, so the file is written at most once per State and a failure
    // is not tried again. An icon with the wrong byte count leaves both the URI and the pixels
    // empty, and notifications then go out without either.
    if (std::exchange(iconPrepared, true)) return;
    iconUri = writeIconFile(windowIcon);
    constexpr std::size_t kIconBytes = std::size_t{WindowIcon::kSize} * WindowIcon::kSize * 4;
    if (iconUri.empty() && windowIcon.rgba.size() == kIconBytes) {
      iconPixels.reset(g_bytes_new(windowIcon.rgba.data(), windowIcon.rgba.size()));
    }
  }

  GVariant* notifyParameters(const NotificationRequest& request, const std::vector<std::string>& serverCapabilities) {
    g_autoptr(GVariantBuilder) actions = g_variant_builder_new(G_VARIANT_TYPE_STRING_ARRAY);
    // The array holds pairs, a key and then its label, and stays empty when the server does not
    // list "actions". The key is the one deliverAction() expects for the host's own notifications.
    const bool hasActions =
        std::find(serverCapabilities.begin(), serverCapabilities.end(), "actions") != serverCapabilities.end();
    if (hasActions) {
      g_variant_builder_add(actions, "s", kDefaultAction);
      g_variant_builder_add(actions, "s", kDefaultActionLabel);
    }
    g_autoptr(GVariantBuilder) hints = g_variant_builder_new(G_VARIANT_TYPE_VARDICT);
    prepareIcon();
    if (iconPixels) {
      constexpr int kSize = WindowIcon::kSize;
      // Refers to the stored bytes instead of copying them, so the notifications share one pixel
      // buffer.
      GVariant* pixels = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, iconPixels.get(), TRUE);
      // Width, height, row length in bytes, alpha flag, bits per sample and channels, then the
      // pixels. For a size of 32 the numbers would be 32, 32, 128, TRUE, 8 and 4.
      g_variant_builder_add(hints, "{sv}", "image-data",
                            g_variant_new("(iiibii@ay)", kSize, kSize, kSize * 4, TRUE, 8, 4, pixels));
    }
    g_variant_builder_add(hints, "{sv}", "urgency", g_variant_new_byte(kNormalUrgency));
    if (request.silent) g_variant_builder_add(hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    if (request.resident) g_variant_builder_add(hints, "{sv}", "resident", g_variant_new_boolean(TRUE));
    g_variant_builder_add(hints, "{sv}", "desktop-entry", g_variant_new_string(APPLICATION_IDENTIFIER));
    const std::string body = notificationBodyText(request.body, serverCapabilities);
    // A replaced id of 0 asks for a new notification, and a timeout of -1 leaves its duration to
    // the server. The floating result takes in both built containers and is consumed by the D-Bus
    // call.
    return g_variant_new("(susss@as@a{sv}i)", applicationName.c_str(), guint32{0}, iconUri.c_str(), request.title.c_str(),
                         body.c_str(), g_variant_builder_end(actions), g_variant_builder_end(hints), gint32{-1});
  }

  // The page hears within the call bound whether the notification was shown.
  // A server that answers later has shown it after the page was told it
  // failed, so that notification is withdrawn at once rather than left up
  // with a click that could not be served. The call itself waits longer, so
  // that a late answer still arrives with the notification's id.
  //
  // Only kNotifyCallsInFlight calls go out at once and the bound runs from
  // when a call is sent: a burst waits here instead of in the server's queue,
  // where every call's bound would run down together and notifications the
  // server then showed would be reported failed. One that waits here longer
  // than kCallTimeoutMs * 10 (a hung server holds every slot) was never sent
  // and is reported failed.
  using NotifyDone = std::function<void(State&, std::optional<guint32> serverId, const std::string& error)>;

  struct WaitingNotification {
    std::shared_ptr<const NotificationRequest> request;
    std::vector<std::string> capabilities;
    NotifyDone done;
    // Monotonic time in microseconds, so a change of the system clock does not age an entry.
    gint64 queuedAt;
  };
  std::deque<WaitingNotification> waitingNotifications;
  int notifyCallsInFlight = 0;
  SourceId queueDeadline;

  void notify(std::shared_ptr<const NotificationRequest> request, const std::vector<std::string>& serverCapabilities,
              NotifyDone done) {
    // A full queue refuses the newest request at once and leaves those already waiting in place.
    if (waitingNotifications.size() >= kWaitingNotificationsLimit) {
      done(*this, std::nullopt, "failed to show notification: too many notifications waiting");
      return;
    }
    waitingNotifications.push_back({std::move(request), serverCapabilities, std::move(done), g_get_monotonic_time()});
    sendWaitingNotifications();
  }

  // Runs when a request is queued, when a slot is given back and when the queue timer fires. Stale
  // entries are failed first, so they do not take up a slot.
  void sendWaitingNotifications() {
    failStaleWaitingNotifications();
    // If the limit were 2 and five requests waited, two would be sent and three would stay until
    // an answer or a deadline gives back a slot. Without a connection the entries fail right away,
    // as nothing here would bring the bus back for them.
    while (notifyCallsInFlight < kNotifyCallsInFlight && !waitingNotifications.empty()) {
      WaitingNotification next = std::move(waitingNotifications.front());
      waitingNotifications.pop_front();
      if (!connection) {
        next.done(*this, std::nullopt, "failed to show notification: session bus unavailable");
        continue;
      }
      sendNotify(next);
    }
    if (waitingNotifications.empty()) {
      queueDeadline.reset();
    } else {
      // Armed again on each pass that leaves entries waiting, so stale ones are failed even when
      // no answer arrives to start another pass.
      queueDeadline.reset(g_timeout_add_full(
          G_PRIORITY_DEFAULT, kCallTimeoutMs,
          [](gpointer data) -> gboolean {
            if (auto owner = static_cast<Owner*>(data)->lock()) {
              (*owner)->queueDeadline.forget();
              (*owner)->sendWaitingNotifications();
            }
            return G_SOURCE_REMOVE;
          },
          new Owner(self), [](gpointer data) { delete static_cast<Owner*>(data); }));
    }
  }

  void failStaleWaitingNotifications() {
    // The limit in milliseconds is turned into microseconds: if kCallTimeoutMs were 5000, the
    // cut-off would lie 50,000,000 microseconds, or 50 seconds, back. Entries are queued in order
    // of time, so the loop can stop at the first one that is young enough.
    const gint64 oldest = g_get_monotonic_time() - gint64{kCallTimeoutMs} * 10 * 1000;
    Owner owner = self;
    while (!waitingNotifications.empty() && waitingNotifications.front().queuedAt <= oldest) {
      WaitingNotification stale = std::move(waitingNotifications.front());
      waitingNotifications.pop_front();
      stale.done(*this, std::nullopt, "failed to show notification: the notification server is not answering");
      if (owner.expired()) return;
    }
  }

  // `connection` must be set, which sendWaitingNotifications() checks. The deadline and the D-Bus
  // reply share one Outcome: whichever comes first sets `answered`, gives back the slot and calls
  // `done`. The other must do none of this, or the slot count would drop twice for one call.
  void sendNotify(WaitingNotification& waiting) {
    struct Outcome {
      Owner owner;
      NotifyDone done;
      bool answered = false;
      guint deadline = 0;
    };
    auto outcome = std::make_shared<Outcome>(Outcome{self, std::move(waiting.done)});
    ++notifyCallsInFlight;
    outcome->deadline = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kCallTimeoutMs,
        [](gpointer data) -> gboolean {
          auto& outcome = *static_cast<std::shared_ptr<Outcome>*>(data);
          // The source ends with this callback, so its id is cleared; a late reply would otherwise
          // try to remove it again.
          outcome->deadline = 0;
          if (outcome->answered) return G_SOURCE_REMOVE;
          outcome->answered = true;
          auto owner = outcome->owner.lock();
          if (!owner) return G_SOURCE_REMOVE;
          State& state = **owner;
          g_printerr("notification not shown within %d ms; reported as failed\n", kCallTimeoutMs);
          // The slot is free again: a hung server does not hold the queue for the
          // whole late-answer wait.
          --state.notifyCallsInFlight;
          outcome->done(state, std::nullopt, "failed to show notification: timed out");
          state.sendWaitingNotifications();
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Outcome>(outcome), [](gpointer data) { delete static_cast<std::shared_ptr<Outcome>*>(data); });
    call(connection.get(), "Notify", notifyParameters(*waiting.request, waiting.capabilities), "(u)",
         [outcome](State& state, GVariant* result, const GError* error) {
           // The answer came first, so the timer is stopped. That frees the timer's share of the
           // Outcome, while the share captured here keeps it alive.
           if (outcome->deadline) g_source_remove(std::exchange(outcome->deadline, 0));
           guint32 serverId = 0;
           if (result) g_variant_get(result, "(u)", &serverId);
           // The deadline has already reported a failure and given back the slot. A late success
           // is withdrawn, and a late error needs nothing more.
           if (outcome->answered) {
             if (result) state.withdraw(serverId);
             return;
           }
           outcome->answered = true;
           --state.notifyCallsInFlight;
           Owner owner = state.self;
           if (result) outcome->done(state, serverId, {});
           else outcome->done(state, std::nullopt, "failed to show notification: " + errorText(error));
           if (!owner.expired()) state.sendWaitingNotifications();
         },
         kLateAnswerTimeoutMs);
  }

  // The server's answer is ignored, since no caller is left to tell. Without a connection the
  // server cannot be asked, so nothing is sent.
  void withdraw(guint32 serverId) {
    if (!connection) return;
    g_printerr("notification %u was shown after the page had been told it failed; withdrawing it\n", serverId);
    call(connection.get(), "CloseNotification", g_variant_new("(u)", serverId), "()",
         [](State&, GVariant*, const GError*) {});
  }

  void remember(guint32 serverId, NotificationRequest&& request) {
    // A set onHostClick marks the host's own notification. It goes into its own map, which
    // deliverAction() looks at first, and is not recorded for the page.
    if (request.onHostClick) {
      hostClicks[serverId] = std::move(request.onHostClick);
      while (hostClicks.size() > kRememberedNotifications) hostClicks.erase(hostClicks.begin());
      return;
    }
    // A server may hand out an id again. Forgetting the old record first keeps each id once in
    // shownOrder and lets emplace() store the new data, which it would not do for an existing key.
    if (const auto found = shown.find(serverId); found != shown.end()) forget(found);
    // Added before the record is made, because the record stores the iterator of this last
    // element. The loop below then drops from the front: with a limit of 3 and the order 7, 8, 9,
    // adding 12 forgets 7.
    shownOrder.push_back(serverId);
    shown.emplace(serverId, Remembered{std::move(request.id), std::move(request.extra), std::prev(shownOrder.end())});
    while (shown.size() > kRememberedNotifications) forget(shown.find(shownOrder.front()));
  }

  void forget(std::map<guint32, Remembered>::iterator entry) {
    // The list entry goes first, because erasing the map entry destroys the iterator that leads to
    // it.
    shownOrder.erase(entry->second.age);
    shown.erase(entry);
  }

  static void onSignal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                       GVariant* parameters, gpointer data) {
    auto owner = static_cast<Owner*>(data)->lock();
    if (!owner) return;
    State& state = **owner;
    const std::string_view name(signal);
    // The type is checked before unpacking, since g_variant_get() needs a matching format.
    // `action` points into `parameters` and is valid only as long as they are.
    if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 serverId = 0;
      const char* action = nullptr;
      g_variant_get(parameters, "(u&s)", &serverId, &action);
      state.deliverAction(serverId, action);
    } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 serverId = 0;
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &serverId, &reason);
      // The record goes whatever the reason for closing, so a later action with this id finds
      // nothing. Ids that were not remembered here are ignored.
      if (const auto found = state.shown.find(serverId); found != state.shown.end()) state.forget(found);
      state.hostClicks.erase(serverId);
    }
  }

  void deliverAction(guint32 serverId, const char* action) {
    if (const auto host = hostClicks.find(serverId); host != hostClicks.end()) {
      // The host's own notifications react only to the default action; another one is dropped and
      // does not reach the page.
      if (std::string_view(action) != kDefaultAction) return;
      // Copied because the callback may change hostClicks, which could destroy the function while
      // it runs.
      const std::function<void()> onClick = host->second;
      try {
        onClick();
      } catch (...) {
        g_warning("notification service: a host notification's click failed");
      }
      return;
    }
    const auto found = shown.find(serverId);
    if (found == shown.end()) return;  // not one of ours
    // D-Bus strings are valid UTF-8, so the message serialises.
    const nlohmann::json message = {
        {"actionTypeId", action}, {"id", found->second.id}, {"extra", found->second.extra}};
    // Copied because a send may lead to channels being added or cleared during the loop. An
    // exception from one channel is logged and the next channel still gets its message.
    const std::vector<long long> targets = channels;
    Owner owner = self;
    for (const long long channel : targets) {
      if (owner.expired()) return;
      try {
        send(channel, message);
      } catch (...) {
        g_warning("notification service: channel %lld did not take an action event", channel);
      }
    }
  }
};

DesktopNotifications::DesktopNotifications(std::string applicationName, WindowIcon icon, ChannelSender sendToChannel)
    : state_(std::make_unique<State>(std::move(applicationName), icon, std::move(sendToChannel))) {}

DesktopNotifications::~DesktopNotifications() = default;

// Permission here means that a notification server answered in time; the user is not asked. This
// method replies with a boolean, requestPermission() with "granted" or "denied" from the same
// probe.
void DesktopNotifications::queryPermission(CommandReply reply) {
  state_->probeServer([reply = std::move(reply)](bool granted) { answer(reply, CommandResult::success(granted)); });
}

void DesktopNotifications::requestPermission(CommandReply reply) {
  state_->probeServer([reply = std::move(reply)](bool granted) {
    answer(reply, CommandResult::success(granted ? "granted" : "denied"));
  });
}

void DesktopNotifications::show(const nlohmann::json& options, CommandReply reply) {
  std::optional<NotificationRequest> request = readRequest(options);
  if (!request) {
    answer(reply, CommandResult::failure(kInvalidOptions));
    return;
  }
  state_->show(std::move(*request), std::move(reply));
}

void DesktopNotifications::showFromHost(const std::string& title, const std::string& body,
                                        std::function<void()> onClick, CommandReply reply) {
  // This text does not pass through readRequest(), so it is checked here before it goes into
  // GVariant strings.
  if (!isValidText(title) || !isValidText(body)) {
    answer(reply, CommandResult::failure(kInvalidOptions));
    return;
  }
  NotificationRequest request;
  request.title = title;
  request.body = body;
  // An empty callback is replaced by one that does nothing, so that remember() still files the
  // notification as the host's own and a click on it is not sent to the page's channels.
  request.onHostClick = onClick ? std::move(onClick) : [] {};
  state_->show(std::move(request), std::move(reply));
}

void DesktopNotifications::State::show(NotificationRequest&& request, CommandReply reply) {
  // Shared because the request has to last through the connection, capability and Notify steps,
  // each of which may complete after this method has returned.
  auto shared = std::make_shared<NotificationRequest>(std::move(request));
  withConnection([shared, reply = std::move(reply)](State& state, GDBusConnection* bus,
                                                            const std::string& error) {
    if (!bus) {
      answer(reply, CommandResult::failure(error));
      return;
    }
    state.withCapabilities(bus, [shared, reply](State& state, const std::vector<std::string>* capabilities,
                                                const std::string& error) {
      // The connection may have been dropped while the capabilities were being fetched, so a list
      // alone is not enough to go on.
      if (!capabilities || !state.connection) {
        answer(reply, CommandResult::failure(capabilities ? "session bus unavailable" : error));
        return;
      }
      state.notify(shared, *capabilities, [shared, reply](State& state, std::optional<guint32> serverId,
                                                          const std::string& error) {
        if (!serverId) {
          answer(reply, CommandResult::failure(error));
          return;
        }
        // Moving out of the shared request is possible only now, after the Notify message has been
        // built from it. The id is remembered before the reply, so a click can be matched by the
        // time the caller hears of success.
        state.remember(*serverId, std::move(*shared));
        answer(reply, CommandResult::success());
      });
    });
  });
}

void DesktopNotifications::listenActions(const nlohmann::json& args, CommandReply reply) {
  const std::optional<long long> channel = readListenHandler(args);
  if (!channel) {
    answer(reply, CommandResult::failure(kInvalidListenArguments));
    return;
  }
  auto& channels = state_->channels;
  // A channel that is already registered is accepted but not added again, or it would get each
  // action twice.
  if (std::find(channels.begin(), channels.end(), *channel) == channels.end()) channels.push_back(*channel);
  answer(reply, CommandResult::success());
}

// Shown notifications stay remembered, so a click on an older one still reaches channels
// registered after the reset.
void DesktopNotifications::resetChannels() { state_->channels.clear(); }

}  // namespace helmark::gtk
