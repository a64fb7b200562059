#include "platform/gtk/notifications/desktop_notifications.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/notification_channels.hpp"
#include "core/notification_request.hpp"
#include "core/pending_replies.hpp"
#include "core/shown_notifications.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/notifications/notification_icon.hpp"

namespace helmark::gtk {
namespace {

constexpr char kBusName[] = "org.freedesktop.Notifications";
constexpr char kObjectPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kInvalidOptions[] = "invalid notification options";
constexpr char kInvalidListenArguments[] = "invalid notification listener arguments";
constexpr char kServiceClosed[] = "notification service closed";

// One signal subscription on a connection, dropped with its owner.
class Subscription {
 public:
  Subscription(GDBusConnection* connection, guint id) : connection_(retainObject(connection)), id_(id) {}
  Subscription(Subscription&& other) noexcept
      : connection_(std::move(other.connection_)), id_(std::exchange(other.id_, 0)) {}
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
  GErrorPtr copy(g_error_copy(error));
  g_dbus_error_strip_remote_error(copy.get());
  return copy->message ? copy->message : "unknown error";
}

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

// Runs the body of a GIO callback: nothing may throw back into GLib.
template <typename Body>
void unwindSafely(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    g_warning("notification service: a D-Bus answer could not be handled");
  }
}

// One page or host notification on its way: connect, capabilities, notify, done.
struct Showing {
  NotificationRequest request;
  std::function<void()> onHostClick;  // set for the host's own notifications
  PendingReplies::Ticket reply;
};
using ShowingPtr = std::shared_ptr<Showing>;

}  // namespace

// The D-Bus conversation. Its steps run as GIO callbacks (`…_cb`), each owning
// a Step: the service, the service's cancellable and the step's own data. The
// cancellable is the one liveness guard: it is cancelled when the service goes
// away, which also unwinds every call in flight, and a step touches the service
// only while it is not. Sources and signal handlers are owned by the service
// and removed with it.
struct DesktopNotifications::State {
  template <typename Data>
  struct Step {
    State* state;
    GObjectPtr<GCancellable> guard;
    Data data;
    // The service, or null when it went away while the step was in flight.
    State* live() const { return g_cancellable_is_cancelled(guard.get()) ? nullptr : state; }
  };
  template <typename Data = std::monostate>
  Step<Data>* step(Data data = {}) {
    return new Step<Data>{this, retainObject(cancellable.get()), std::move(data)};
  }
  template <typename Data>
  static std::unique_ptr<Step<Data>> own(gpointer data) {
    return std::unique_ptr<Step<Data>>(static_cast<Step<Data>*>(data));
  }
  template <typename Data>
  static void freeStep(gpointer data) {
    delete static_cast<Step<Data>*>(data);
  }
  static bool alive(const GObjectPtr<GCancellable>& guard) { return !g_cancellable_is_cancelled(guard.get()); }

  // Callers waiting for one operation in flight: the first starts it, all hear
  // its one outcome, in order, while the service lives.
  template <typename... Args>
  class Waiters {
   public:
    // True for the first waiter: start the operation.
    bool add(std::function<void(Args...)> waiter) {
      waiters_.push_back(std::move(waiter));
      return waiters_.size() == 1;
    }
    void settle(GCancellable* guard, Args... args) {
      const GObjectPtr<GCancellable> keep = retainObject(guard);
      for (auto& waiter : std::exchange(waiters_, {})) {
        if (g_cancellable_is_cancelled(keep.get())) return;
        waiter(args...);
      }
    }
    void clear() { waiters_.clear(); }

   private:
    std::vector<std::function<void(Args...)>> waiters_;
  };

  State(std::string name, WindowIcon icon, ChannelSender sender)
      : applicationName(std::move(name)), send(std::move(sender)), windowIcon(icon), cancellable(g_cancellable_new()) {}

  std::string applicationName;
  ChannelSender send;
  WindowIcon windowIcon;
  bool iconPrepared = false;  // iconUri or iconPixels, on the first notification
  std::string iconUri;        // file:// URI of the icon as a PNG
  GBytesPtr iconPixels;       // its pixels, only when the file cannot be written
  GObjectPtr<GCancellable> cancellable;
  bool closed = false;
  PendingReplies replies;

  GObjectPtr<GDBusConnection> connection;
  SignalConnection closedHandler;
  std::vector<Subscription> subscriptions;
  std::uint64_t connectionSerial = 0;
  std::uint64_t connectAttempt = 0;
  SourceId connectDeadline;
  Waiters<const Result<void>&> connectionWaiters;

  using Capabilities = std::vector<std::string>;
  std::optional<Capabilities> capabilities;  // of the current connection, once asked
  Waiters<const Result<Capabilities>&> capabilityWaiters;

  ShownNotifications shown{kRememberedNotifications};
  NotificationChannels channels;

  // The service goes away: nothing runs on from here, and every reply still
  // owed is answered with an error.
  void close() {
    closed = true;
    g_cancellable_cancel(cancellable.get());
    connectionWaiters.clear();
    capabilityWaiters.clear();
    waitingNotifications.clear();
    notifyCalls.clear();
    for (auto& reply : replies.takeAll()) answer(reply, Failure(kServiceClosed));
  }

  // An answer for the page, given at most once.
  void finish(PendingReplies::Ticket ticket, CommandResult result) { answer(replies.take(ticket), std::move(result)); }

  void call(const char* method, GVariant* parameters, const char* replyType, int timeoutMs,
            GAsyncReadyCallback callback, gpointer step) {
    g_dbus_connection_call(connection.get(), kBusName, kObjectPath, kInterface, method, parameters,
                           G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, cancellable.get(),
                           callback, step);
  }

  // The GIO callback of a call step: finishes the call and, while the service
  // lives, hands its answer (or the error) to the step's `Answered`.
  template <typename Data, void (*Answered)(State&, const Step<Data>&, GVariant* reply, const GError* error)>
  static void call_cb(GObject* source, GAsyncResult* result, gpointer data) {
    const auto step = own<Data>(data);
    GError* raw = nullptr;
    const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    const GErrorPtr error(raw);
    if (State* state = step->live()) unwindSafely([&] { Answered(*state, *step, reply.get(), error.get()); });
  }

  // --- connect ----------------------------------------------------------------

  void connect(std::function<void(const Result<void>& connected)> then) {
    if (connection && g_dbus_connection_is_closed(connection.get())) dropConnection();
    if (connection) return then(Result<void>());
    if (!connectionWaiters.add(std::move(then))) return;
    g_bus_get(G_BUS_TYPE_SESSION, cancellable.get(), connect_cb, step(++connectAttempt));
    // g_bus_get has no timeout of its own; the waiters get one.
    connectDeadline.reset(g_timeout_add(kCallTimeoutMs, connectTimedOut_cb, this));
  }

  static void connect_cb(GObject*, GAsyncResult* result, gpointer data) {
    const auto step = own<std::uint64_t>(data);
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &raw));
    const GErrorPtr error(raw);
    State* state = step->live();
    if (!state) return;
    unwindSafely([&] {
      if (bus && !state->connection) state->adopt(std::move(bus));
      if (step->data != state->connectAttempt) return;  // the deadline answered
      state->connectDeadline.reset();
      state->connectionWaiters.settle(
          step->guard.get(),
          state->connection ? Result<void>() : Failure("session bus unavailable: " + errorText(error.get())));
    });
  }

  static gboolean connectTimedOut_cb(gpointer data) {
    auto* state = static_cast<State*>(data);  // the source goes with the service
    state->connectDeadline.forget();
    ++state->connectAttempt;  // a late connection is still adopted, but answers nobody
    unwindSafely([&] {
      state->connectionWaiters.settle(state->cancellable.get(), Failure("session bus unavailable: timed out"));
    });
    return G_SOURCE_REMOVE;
  }

  void adopt(GObjectPtr<GDBusConnection> bus) {
    connection = std::move(bus);
    ++connectionSerial;
    capabilities.reset();
    // The shared session connection would end the whole process when the bus
    // goes away. Here that only means no notifications until a bus is back:
    // the closed connection is let go, and the next use connects anew.
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
    closedHandler = SignalConnection::connect<void(GDBusConnection*, gboolean, GError*)>(
        connection.get(), "closed", [this](GDBusConnection*, gboolean, GError*) {
          g_printerr("session bus connection closed; notifications unavailable until a bus answers again\n");
          dropConnection();
        });
    for (const char* signal : {"ActionInvoked", "NotificationClosed"}) {
      const guint id =
          g_dbus_connection_signal_subscribe(connection.get(), kBusName, kInterface, signal, kObjectPath, nullptr,
                                             G_DBUS_SIGNAL_FLAGS_NONE, signal_cb, step(), freeStep<std::monostate>);
      subscriptions.emplace_back(connection.get(), id);
    }
  }

  void dropConnection() {
    subscriptions.clear();
    closedHandler.reset();
    connection.reset();
    capabilities.reset();
  }

  // --- capabilities -----------------------------------------------------------

  using CapabilitiesThen = std::function<void(const Result<Capabilities>&)>;

  // Asked once per connection; needs a connection.
  void queryCapabilities(CapabilitiesThen then) {
    if (capabilities) return then(*capabilities);
    if (!capabilityWaiters.add(std::move(then))) return;
    call("GetCapabilities", nullptr, "(as)", kCallTimeoutMs, call_cb<std::uint64_t, capabilitiesAnswered>,
         step(connectionSerial));
  }

  static void capabilitiesAnswered(State& state, const Step<std::uint64_t>& step, GVariant* reply,
                                   const GError* error) {
    if (!reply) {
      return state.capabilityWaiters.settle(step.guard.get(),
                                            Failure("notification server unavailable: " + errorText(error)));
    }
    Capabilities answered;
    GVariantIter* raw = nullptr;
    g_variant_get(reply, "(as)", &raw);
    const GVariantIterPtr iter(raw);
    const char* capability = nullptr;
    while (g_variant_iter_next(iter.get(), "&s", &capability)) answered.emplace_back(capability);
    if (step.data == state.connectionSerial) state.capabilities = answered;
    state.capabilityWaiters.settle(step.guard.get(), std::move(answered));
  }

  // --- permission: whether a server answers GetServerInformation in time -------

  using ProbeThen = std::function<void(bool)>;

  void probeServer(ProbeThen then) {
    connect([this, then = std::move(then)](const Result<void>&) {
      if (!connection) return then(false);
      call("GetServerInformation", nullptr, "(ssss)", kCallTimeoutMs, call_cb<ProbeThen, probeAnswered>, step(then));
    });
  }

  static void probeAnswered(State& state, const Step<ProbeThen>& step, GVariant* reply, const GError*) {
    // A server is there: learn its capabilities before the first notification needs them.
    if (reply && !state.capabilities && state.connection) {
      state.queryCapabilities([](const Result<Capabilities>&) {});
    }
    step.data(reply != nullptr);
  }

  // --- show: connect, capabilities, notify, done ------------------------------

  void show(Showing showing) {
    auto job = std::make_shared<Showing>(std::move(showing));
    connect([this, job](const Result<void>& connected) { showConnected(job, connected); });
  }

  void showConnected(const ShowingPtr& job, const Result<void>& connected) {
    if (!connection) return finish(job->reply, Failure(connected ? "session bus unavailable" : connected.error()));
    queryCapabilities([this, job](const Result<Capabilities>& serverCapabilities) {
      if (!serverCapabilities || !connection) {
        return finish(job->reply, Failure(serverCapabilities ? "session bus unavailable" : serverCapabilities.error()));
      }
      notify(job, *serverCapabilities);
    });
  }

  // The notification's id on the server once shown.
  void showDone(const ShowingPtr& job, const Result<guint32>& serverId) {
    if (!serverId) return finish(job->reply, Failure(serverId.error()));
    if (job->onHostClick) {
      shown.rememberHost(*serverId, std::move(job->onHostClick));
    } else {
      shown.rememberPage(*serverId, std::move(job->request.id), std::move(job->request.extra));
    }
    finish(job->reply, CommandResult(nullptr));
  }

  // --- notify -----------------------------------------------------------------
  //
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

  struct WaitingNotification {
    ShowingPtr job;
    Capabilities capabilities;
    gint64 queuedAt;
  };
  std::deque<WaitingNotification> waitingNotifications;
  SourceId queueDeadline;
  // Notify calls sent and not yet answered within the bound, by call number.
  struct NotifyCall {
    ShowingPtr job;
    SourceId deadline;
  };
  std::map<std::uint64_t, NotifyCall> notifyCalls;
  std::uint64_t lastNotifyCall = 0;

  void notify(const ShowingPtr& job, const Capabilities& serverCapabilities) {
    if (waitingNotifications.size() >= kWaitingNotificationsLimit) {
      return showDone(job, Failure("failed to show notification: too many notifications waiting"));
    }
    waitingNotifications.push_back({job, serverCapabilities, g_get_monotonic_time()});
    sendWaitingNotifications();
  }

  void sendWaitingNotifications() {
    const GObjectPtr<GCancellable> guard = retainObject(cancellable.get());
    failStaleWaitingNotifications();
    while (alive(guard) && notifyCalls.size() < std::size_t{kNotifyCallsInFlight} && !waitingNotifications.empty()) {
      WaitingNotification next = std::move(waitingNotifications.front());
      waitingNotifications.pop_front();
      if (!connection) {
        showDone(next.job, Failure("failed to show notification: session bus unavailable"));
        continue;
      }
      sendNotify(next);
    }
    if (!alive(guard)) return;
    if (waitingNotifications.empty()) {
      queueDeadline.reset();
    } else {
      queueDeadline.reset(g_timeout_add(kCallTimeoutMs, queueDeadline_cb, this));
    }
  }

  static gboolean queueDeadline_cb(gpointer data) {
    auto* state = static_cast<State*>(data);  // the source goes with the service
    state->queueDeadline.forget();
    unwindSafely([&] { state->sendWaitingNotifications(); });
    return G_SOURCE_REMOVE;
  }

  void failStaleWaitingNotifications() {
    const gint64 oldest = g_get_monotonic_time() - gint64{kCallTimeoutMs} * 10 * 1000;
    const GObjectPtr<GCancellable> guard = retainObject(cancellable.get());
    while (alive(guard) && !waitingNotifications.empty() && waitingNotifications.front().queuedAt <= oldest) {
      WaitingNotification stale = std::move(waitingNotifications.front());
      waitingNotifications.pop_front();
      showDone(stale.job, Failure("failed to show notification: the notification server is not answering"));
    }
  }

  void sendNotify(const WaitingNotification& next) {
    const std::uint64_t number = ++lastNotifyCall;
    NotifyCall& sent = notifyCalls[number];
    sent.job = next.job;
    sent.deadline.reset(g_timeout_add_full(G_PRIORITY_DEFAULT, kCallTimeoutMs, notifyTimedOut_cb, step(number),
                                           freeStep<std::uint64_t>));
    call("Notify", notifyParameters(next.job->request, next.capabilities), "(u)", kLateAnswerTimeoutMs,
         call_cb<std::uint64_t, notifyAnswered>, step(number));
  }

  static gboolean notifyTimedOut_cb(gpointer data) {
    const auto* step = static_cast<Step<std::uint64_t>*>(data);  // freed with the source
    State* state = step->live();
    if (!state) return G_SOURCE_REMOVE;
    const auto found = state->notifyCalls.find(step->data);
    if (found == state->notifyCalls.end()) return G_SOURCE_REMOVE;
    found->second.deadline.forget();
    const ShowingPtr job = std::move(found->second.job);
    // The slot is free again: a hung server does not hold the queue for the
    // whole late-answer wait.
    state->notifyCalls.erase(found);
    g_printerr("notification not shown within %d ms; reported as failed\n", kCallTimeoutMs);
    unwindSafely([&] {
      state->showDone(job, Failure("failed to show notification: timed out"));
      if (state->alive(step->guard)) state->sendWaitingNotifications();
    });
    return G_SOURCE_REMOVE;
  }

  static void notifyAnswered(State& state, const Step<std::uint64_t>& step, GVariant* reply, const GError* error) {
    guint32 serverId = 0;
    if (reply) g_variant_get(reply, "(u)", &serverId);
    const auto found = state.notifyCalls.find(step.data);
    if (found == state.notifyCalls.end()) {  // the page was told it failed
      if (reply) state.withdraw(serverId);
      return;
    }
    const ShowingPtr job = std::move(found->second.job);
    state.notifyCalls.erase(found);  // and with it the deadline
    if (reply) {
      state.showDone(job, serverId);
    } else {
      state.showDone(job, Failure("failed to show notification: " + errorText(error)));
    }
    if (alive(step.guard)) state.sendWaitingNotifications();
  }

  void withdraw(guint32 serverId) {
    if (!connection) return;
    g_printerr("notification %u was shown after the page had been told it failed; withdrawing it\n", serverId);
    // Nothing more to do with its answer, either way.
    call("CloseNotification", g_variant_new("(u)", serverId), "()", kCallTimeoutMs, call_cb<std::monostate, withdrawn>,
         step());
  }

  static void withdrawn(State&, const Step<std::monostate>&, GVariant*, const GError*) {}

  void prepareIcon() {
    if (std::exchange(iconPrepared, true)) return;
    iconUri = writeNotificationIconFile(windowIcon);
    constexpr std::size_t kIconBytes = std::size_t{WindowIcon::kSize} * WindowIcon::kSize * 4;
    if (iconUri.empty() && windowIcon.rgba.size() == kIconBytes) {
      iconPixels.reset(g_bytes_new(windowIcon.rgba.data(), windowIcon.rgba.size()));
    }
  }

  GVariant* notifyParameters(const NotificationRequest& request, const Capabilities& serverCapabilities) {
    const NotifyContent content = notifyContentFor(request, serverCapabilities);
    g_autoptr(GVariantBuilder) actions = g_variant_builder_new(G_VARIANT_TYPE_STRING_ARRAY);
    for (const std::string& action : content.actions) g_variant_builder_add(actions, "s", action.c_str());
    g_autoptr(GVariantBuilder) hints = g_variant_builder_new(G_VARIANT_TYPE_VARDICT);
    prepareIcon();
    if (iconPixels) {
      constexpr int kSize = WindowIcon::kSize;
      GVariant* pixels = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, iconPixels.get(), TRUE);
      g_variant_builder_add(hints, "{sv}", "image-data",
                            g_variant_new("(iiibii@ay)", kSize, kSize, kSize * 4, TRUE, 8, 4, pixels));
    }
    g_variant_builder_add(hints, "{sv}", "urgency", g_variant_new_byte(content.urgency));
    if (content.suppressSound) g_variant_builder_add(hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    if (content.resident) g_variant_builder_add(hints, "{sv}", "resident", g_variant_new_boolean(TRUE));
    g_variant_builder_add(hints, "{sv}", "desktop-entry", g_variant_new_string(content.desktopEntry.c_str()));
    return g_variant_new("(susss@as@a{sv}i)", applicationName.c_str(), guint32{0}, iconUri.c_str(),
                         content.title.c_str(), content.body.c_str(), g_variant_builder_end(actions),
                         g_variant_builder_end(hints), gint32{-1});
  }

  // --- clicks -----------------------------------------------------------------

  static void signal_cb(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer data) {
    State* state = static_cast<Step<std::monostate>*>(data)->live();
    if (!state) return;
    const std::string_view name(signal);
    unwindSafely([&] {
      if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 serverId = 0;
        const char* action = nullptr;
        g_variant_get(parameters, "(u&s)", &serverId, &action);
        state->deliverAction(serverId, action);
      } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 serverId = 0;
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &serverId, &reason);
        state->shown.forget(serverId);
      }
    });
  }

  void deliverAction(guint32 serverId, const char* action) {
    const ShownNotifications::Action what = shown.actionOn(serverId, action);
    if (what.hostClick) {
      try {
        what.hostClick();
      } catch (...) {
        g_warning("notification service: a host notification's click failed");
      }
      return;
    }
    if (!what.pageMessage) return;  // not one of ours
    // D-Bus strings are valid UTF-8, so the message serialises.
    const std::vector<long long> targets = channels.list();
    const GObjectPtr<GCancellable> guard = retainObject(cancellable.get());
    for (const long long channel : targets) {
      if (!alive(guard)) return;
      try {
        send(channel, *what.pageMessage);
      } catch (...) {
        g_warning("notification service: channel %lld did not take an action event", channel);
      }
    }
  }
};

DesktopNotifications::DesktopNotifications(std::string applicationName, WindowIcon icon, ChannelSender sendToChannel)
    : state_(std::make_unique<State>(std::move(applicationName), icon, std::move(sendToChannel))) {}

DesktopNotifications::~DesktopNotifications() { state_->close(); }

void DesktopNotifications::queryPermission(CommandReply reply) {
  if (state_->closed) return answer(reply, Failure(kServiceClosed));
  const auto ticket = state_->replies.hold(std::move(reply));
  state_->probeServer([state = state_.get(), ticket](bool granted) { state->finish(ticket, CommandResult(granted)); });
}

void DesktopNotifications::requestPermission(CommandReply reply) {
  if (state_->closed) return answer(reply, Failure(kServiceClosed));
  const auto ticket = state_->replies.hold(std::move(reply));
  state_->probeServer([state = state_.get(), ticket](bool granted) {
    state->finish(ticket, CommandResult(granted ? "granted" : "denied"));
  });
}

void DesktopNotifications::show(const nlohmann::json& options, CommandReply reply) {
  std::optional<NotificationRequest> request = readNotificationRequest(options);
  if (!request) return answer(reply, Failure(kInvalidOptions));
  if (state_->closed) return answer(reply, Failure(kServiceClosed));
  state_->show({std::move(*request), {}, state_->replies.hold(std::move(reply))});
}

void DesktopNotifications::showFromHost(const std::string& title, const std::string& body,
                                        std::function<void()> onClick, CommandReply reply) {
  // The host's texts pass the page's checks too.
  std::optional<NotificationRequest> request = readNotificationRequest({{"title", title}, {"body", body}});
  if (!request) return answer(reply, Failure(kInvalidOptions));
  if (state_->closed) return answer(reply, Failure(kServiceClosed));
  if (!onClick) onClick = [] {};
  state_->show({std::move(*request), std::move(onClick), state_->replies.hold(std::move(reply))});
}

void DesktopNotifications::listenActions(const nlohmann::json& args, CommandReply reply) {
  const std::optional<long long> channel = readListenHandler(args);
  if (!channel) return answer(reply, Failure(kInvalidListenArguments));
  state_->channels.add(*channel);
  answer(reply, CommandResult(nullptr));
}

void DesktopNotifications::resetChannels() { state_->channels.clear(); }

}  // namespace helmark::gtk
