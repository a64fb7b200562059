// The notification service against real notification servers on a private
// session bus: python3-dbusmock's notification daemon, a server that owns the
// name and never answers, no server, and no bus at all.

#include "platform/gtk/notifications/desktop_notifications.hpp"

#include "core/notification_request.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace helmark::gtk {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr char kServerName[] = "org.freedesktop.Notifications";
constexpr char kServerPath[] = "/org/freedesktop/Notifications";
constexpr char kMockInterface[] = "org.freedesktop.DBus.Mock";
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kApplicationName[] = "琪羽SDK客服工作台";
// Generous: the service's own bound is DesktopNotifications::kCallTimeoutMs.
constexpr auto kDeadline = 20s;

// A notification server that owns the name and never reads a message.
constexpr char kHungServer[] = R"(
import sys
import dbus
bus = dbus.SessionBus()
bus.request_name('org.freedesktop.Notifications', dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
sys.stdout.write('owned\n')
sys.stdout.flush()
sys.stdin.read()
)";

// A notification server that takes kSlowServerSeconds over each Notify,
// one call after another, and says how many it showed and closed.
constexpr char kSlowServer[] = R"(
import time
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
IFACE = 'org.freedesktop.Notifications'
class Server(dbus.service.Object):
    shown = 0
    closed = 0
    @dbus.service.method(IFACE, out_signature='as')
    def GetCapabilities(self):
        return ['body']
    @dbus.service.method(IFACE, out_signature='ssss')
    def GetServerInformation(self):
        return ('slow', 'test', '1', '1.2')
    @dbus.service.method(IFACE, in_signature='susssasa{sv}i', out_signature='u')
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        time.sleep(0.15)
        Server.shown += 1
        return Server.shown
    @dbus.service.method(IFACE, in_signature='u')
    def CloseNotification(self, id):
        Server.closed += 1
    @dbus.service.method('org.helmark.Test', out_signature='uu')
    def Counts(self):
        return (Server.shown, Server.closed)
bus = dbus.SessionBus()
name = dbus.service.BusName(IFACE, bus)
Server(bus, '/org/freedesktop/Notifications')
GLib.MainLoop().run()
)";

template <typename T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref<T>>;

// Runs the default main context until `done` holds or the deadline passes.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline) {
  bool expired = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(limit.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
  return done();
}

// A repeating timer: proves that the main loop keeps running.
class Ticker {
 public:
  explicit Ticker(guint intervalMs)
      : id_(g_timeout_add(
            intervalMs,
            [](gpointer count) -> gboolean {
              ++*static_cast<int*>(count);
              return G_SOURCE_CONTINUE;
            },
            &ticks_)) {}
  ~Ticker() { g_source_remove(id_); }
  int ticks() const { return ticks_; }

 private:
  int ticks_ = 0;
  guint id_;
};

std::vector<std::uint8_t> testIcon(int size) {
  std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 251);
  return pixels;
}

// One answer of the service, with the ticks of a Ticker and the monotonic
// time (microseconds) when it arrived.
struct Answer {
  std::optional<CommandResult> result;
  int calls = 0;
  int ticksAtAnswer = -1;
  gint64 answeredAt = 0;
  CommandReply reply(const Ticker* ticker = nullptr) {
    return [this, ticker](CommandResult answered) {
      ++calls;
      result = std::move(answered);
      answeredAt = g_get_monotonic_time();
      if (ticker) ticksAtAnswer = ticker->ticks();
    };
  }
  bool arrived() const { return calls > 0; }
};

struct Delivered {
  long long channel;
  json message;
};

enum class Server { kMock, kMockWithActions, kHung, kSlow, kNone, kNoBus };

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop's data directories, where an installed theme icon would be: empty.
    g_autofree gchar* data = g_dir_make_tmp("helmark-data-XXXXXX", nullptr);
    dataDirectory_ = data;
    g_setenv("XDG_DATA_HOME", (dataDirectory_ / "home").c_str(), TRUE);
    g_setenv("XDG_DATA_DIRS", (dataDirectory_ / "system").c_str(), TRUE);
    testBus_.reset(g_test_dbus_new(G_TEST_DBUS_NONE));
    g_test_dbus_up(testBus_.get());
  }

  void TearDown() override {
    g_unsetenv("XDG_DATA_HOME");
    g_unsetenv("XDG_DATA_DIRS");
    std::filesystem::remove_all(dataDirectory_);
    service_.reset();
    if (server_) {
      g_subprocess_force_exit(server_.get());
      waitFor([this] { return serverExited_; });
      server_.reset();
    }
    bus_.reset();
    g_test_dbus_down(testBus_.get());
  }

  GDBusConnection* bus() {
    if (!bus_) {
      g_autoptr(GError) error = nullptr;
      bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
      EXPECT_TRUE(bus_) << (error ? error->message : "");
    }
    return bus_.get();
  }

  void startServer(Server kind) {
    switch (kind) {
      case Server::kMock:
        launch({kPython, "-m", "dbusmock", "--template", "notification_daemon", "-p",
                R"({"capabilities": "body body-markup"})"});
        break;
      case Server::kMockWithActions:
        launch({kPython, "-m", "dbusmock", "--template", "notification_daemon", "-p",
                R"({"capabilities": "body actions"})"});
        break;
      case Server::kHung:
        launch({kPython, "-c", kHungServer});
        break;
      case Server::kSlow:
        launch({kPython, "-c", kSlowServer});
        break;
      case Server::kNone:
        return;
      case Server::kNoBus:
        // A session bus address where nothing listens.
        g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/helmark-test-bus", TRUE);
        return;
    }
    bool owned = false;
    const guint watch = g_bus_watch_name_on_connection(
        bus(), kServerName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, gpointer flag) { *static_cast<bool*>(flag) = true; }, nullptr,
        &owned, nullptr);
    const bool appeared = waitFor([&] { return owned || serverExited_; });
    g_bus_unwatch_name(watch);
    ASSERT_TRUE(appeared && owned) << "the notification server did not take its name";
  }

  void launch(const std::vector<const char*>& command) {
    std::vector<const char*> argv = command;
    argv.push_back(nullptr);
    g_autoptr(GError) error = nullptr;
    server_.reset(g_subprocess_newv(
        argv.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_SILENCE), &error));
    ASSERT_TRUE(server_) << (error ? error->message : "");
    g_subprocess_wait_async(
        server_.get(), nullptr, [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; },
        &serverExited_);
  }

  DesktopNotifications& service() {
    if (!service_) {
      service_ = std::make_unique<DesktopNotifications>(kApplicationName, WindowIcon{icon_, larger_},
                                                        [this](long long channel, const json& message) {
                                                          delivered_.push_back({channel, message});
                                                        });
    }
    return *service_;
  }

  // Shows a notification and waits for the service's answer.
  CommandResult show(const json& options) {
    Answer answer;
    service().show(options, answer.reply());
    EXPECT_TRUE(waitFor([&] { return answer.arrived(); })) << "show was not answered";
    EXPECT_EQ(answer.calls, 1);
    return answer.result.value_or(Failure("no answer"));
  }

  void listen(long long channel) {
    Answer answer;
    service().listenActions({{"event", "actionPerformed"}, {"handler", channel}}, answer.reply());
    ASSERT_TRUE(answer.arrived());
    ASSERT_TRUE(answer.result->has_value()) << answer.result->error();
  }

  // A synchronous call to the mock server's control interface.
  GVariant* mockCall(const char* method, GVariant* parameters, const char* replyType) {
    g_autoptr(GError) error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus(), kServerName, kServerPath, kMockInterface, method, parameters,
                                    G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    EXPECT_TRUE(reply) << method << ": " << (error ? error->message : "");
    return reply;
  }

  // The arguments of every Notify call the mock server received, oldest first.
  std::vector<std::vector<GVariant*>> notifyCalls() {
    std::vector<std::vector<GVariant*>> calls;
    g_autoptr(GVariant) reply = mockCall("GetMethodCalls", g_variant_new("(s)", "Notify"), "(a(tav))");
    if (!reply) return calls;
    g_autoptr(GVariant) list = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      g_autoptr(GVariant) call = g_variant_get_child_value(list, i);
      g_autoptr(GVariant) args = g_variant_get_child_value(call, 1);
      std::vector<GVariant*> unpacked;
      for (gsize j = 0; j < g_variant_n_children(args); ++j) {
        g_autoptr(GVariant) boxed = g_variant_get_child_value(args, j);
        GVariant* value = g_variant_get_variant(boxed);
        keep_.emplace_back(value, g_variant_unref);
        unpacked.push_back(value);
      }
      calls.push_back(std::move(unpacked));
    }
    return calls;
  }

  // Makes the mock server emit one signal of the notification interface.
  void emitSignal(const char* name, const char* signature, GVariant* args) {
    g_autoptr(GVariant) reply =
        mockCall("EmitSignal", g_variant_new("(sss@av)", "org.freedesktop.Notifications", name, signature, args), "()");
  }

  void emitAction(guint32 serverId, const char* action = "default") {
    GVariant* args[] = {g_variant_new_variant(g_variant_new_uint32(serverId)),
                        g_variant_new_variant(g_variant_new_string(action))};
    emitSignal("ActionInvoked", "us", g_variant_new_array(G_VARIANT_TYPE_VARIANT, args, 2));
  }

  // The server ids handed out so far: the mock counts from 1.
  guint32 lastServerId() {
    g_autoptr(GVariant) reply = mockCall("GetMethodCalls", g_variant_new("(s)", "Notify"), "(a(tav))");
    g_autoptr(GVariant) list = g_variant_get_child_value(reply, 0);
    return static_cast<guint32>(g_variant_n_children(list));
  }

  std::vector<Delivered> deliveredOn(long long channel) const {
    std::vector<Delivered> found;
    for (const auto& item : delivered_) {
      if (item.channel == channel) found.push_back(item);
    }
    return found;
  }

  std::vector<std::uint8_t> icon_ = testIcon(WindowIcon::kSize);
  std::vector<std::uint8_t> largeIcon_ = testIcon(64);
  IconImage larger_[1] = {{64, largeIcon_}};
  std::filesystem::path dataDirectory_;
  std::vector<Delivered> delivered_;
  std::vector<std::unique_ptr<GVariant, void (*)(GVariant*)>> keep_;
  Owned<GTestDBus> testBus_;
  Owned<GDBusConnection> bus_;
  Owned<GSubprocess> server_;
  bool serverExited_ = false;
  std::unique_ptr<DesktopNotifications> service_;
};

std::string text(GVariant* value) { return g_variant_get_string(value, nullptr); }

std::vector<std::string> texts(GVariant* value) {
  std::vector<std::string> result;
  for (gsize i = 0; i < g_variant_n_children(value); ++i) {
    g_autoptr(GVariant) item = g_variant_get_child_value(value, i);
    result.emplace_back(g_variant_get_string(item, nullptr));
  }
  return result;
}

// ---------------------------------------------------------------------------
// Permission

struct PermissionCase {
  const char* name;
  Server server;
  bool granted;
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class PermissionTest : public DesktopNotificationsTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionTest, AnswersWhetherAServerAnswers) {
  startServer(GetParam().server);
  Answer query;
  Answer request;
  service().queryPermission(query.reply());
  service().requestPermission(request.reply());
  ASSERT_TRUE(waitFor([&] { return query.arrived() && request.arrived(); }));
  EXPECT_EQ(query.calls, 1);
  EXPECT_EQ(request.calls, 1);
  ASSERT_TRUE(query.result->has_value());
  ASSERT_TRUE(request.result->has_value());
  EXPECT_EQ(query.result->value(), json(GetParam().granted));
  EXPECT_EQ(request.result->value(), json(GetParam().granted ? "granted" : "denied"));
}

INSTANTIATE_TEST_SUITE_P(Servers, PermissionTest,
                         ::testing::Values(PermissionCase{"MockServer", Server::kMock, true},
                                           PermissionCase{"NoServer", Server::kNone, false},
                                           PermissionCase{"NoSessionBus", Server::kNoBus, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopNotificationsTest, HungServerIsAnsweredWhileTheLoopRuns) {
  startServer(Server::kHung);
  Ticker ticker(50);
  Answer query;
  Answer request;
  Answer shown;
  const gint64 sent = g_get_monotonic_time();
  service().queryPermission(query.reply(&ticker));
  service().requestPermission(request.reply(&ticker));
  service().show({{"title", "t"}, {"body", "b"}}, shown.reply(&ticker));
  EXPECT_FALSE(query.arrived() || request.arrived() || shown.arrived()) << "answered before the server could";
  // The bound, not the test's general deadline: one call's timeout and some slack for the loop.
  constexpr auto kBound = std::chrono::milliseconds(DesktopNotifications::kCallTimeoutMs);
  ASSERT_TRUE(waitFor([&] { return query.arrived() && request.arrived() && shown.arrived(); }, kBound + 1500ms))
      << "not answered within the call timeout";
  // Each waited for the server until the bound: none gave up early.
  for (const Answer* answer : {&query, &request, &shown}) {
    EXPECT_GE(answer->answeredAt - sent, std::chrono::microseconds(kBound).count() - 50'000);
  }

  EXPECT_EQ(query.result->value(), json(false));
  EXPECT_EQ(request.result->value(), json("denied"));
  EXPECT_FALSE(shown.result->has_value());
  EXPECT_FALSE(shown.result->error().empty());
  // The loop ran timers while the calls were outstanding.
  EXPECT_GT(query.ticksAtAnswer, 0);
  EXPECT_GT(request.ticksAtAnswer, 0);
  EXPECT_GT(shown.ticksAtAnswer, 0);
}

TEST_F(DesktopNotificationsTest, DestroyedServiceAnswersOutstandingRepliesAndReleasesTheBus) {
  // Connect first (no server yet answers at once), so that the calls below
  // are in flight on the bus when the service goes away.
  Answer warmUp;
  service().queryPermission(warmUp.reply());
  ASSERT_TRUE(waitFor([&] { return warmUp.arrived(); }));
  ASSERT_EQ(warmUp.result->value(), json(false));
  startServer(Server::kHung);
  Answer query;
  Answer shown;
  service().queryPermission(query.reply());
  service().show({{"title", "t"}}, shown.reply());
  ASSERT_FALSE(query.arrived() || shown.arrived());

  // The last reference may go on GDBus's worker thread: its weak notify wakes
  // the main context. Allocated for the notify, which may outlive this test.
  struct Finalized {
    std::atomic<bool> done{false};
  };
  auto* finalized = new Finalized;
  g_object_weak_ref(
      G_OBJECT(bus()),
      [](gpointer data, GObject*) {
        static_cast<Finalized*>(data)->done = true;
        g_main_context_wakeup(nullptr);
      },
      finalized);
  bus_.reset();
  service_.reset();
  // No page promise stays pending: each is answered, once, as the service goes.
  for (const Answer* answer : {&query, &shown}) {
    ASSERT_EQ(answer->calls, 1);
    EXPECT_FALSE(answer->result->has_value());
    EXPECT_EQ(answer->result->error(), "notification service closed");
  }
  // Once the cancelled calls have unwound, nothing holds the connection, and
  // nothing answers again.
  const bool released = waitFor([&] { return finalized->done.load(); });
  if (released) delete finalized;
  EXPECT_TRUE(released);
  EXPECT_EQ(query.calls, 1);
  EXPECT_EQ(shown.calls, 1);
}

TEST_F(DesktopNotificationsTest, ServiceDestroyedWhileConnectingAnswersEveryReply) {
  startServer(Server::kMock);
  Answer query;
  Answer request;
  Answer shown;
  service().queryPermission(query.reply());
  service().requestPermission(request.reply());
  service().show({{"title", "t"}}, shown.reply());
  service().show({{"title", 5}}, shown.reply());  // refused at once, before the service goes
  ASSERT_EQ(shown.calls, 1);
  ASSERT_FALSE(query.arrived() || request.arrived());
  service_.reset();
  for (const Answer* answer : {&query, &request}) {
    ASSERT_EQ(answer->calls, 1);
    EXPECT_FALSE(answer->result->has_value());
    EXPECT_EQ(answer->result->error(), "notification service closed");
  }
  EXPECT_EQ(shown.calls, 2);
  EXPECT_EQ(shown.result->error(), "notification service closed");
  // The bus's late answers reach nobody.
  Ticker ticker(10);
  ASSERT_TRUE(waitFor([&] { return ticker.ticks() >= 20; }));
  EXPECT_EQ(query.calls + request.calls + shown.calls, 4);
}

// ---------------------------------------------------------------------------
// Notify

// The record's fields reach the call; what the core makes of them
// (notifyContentFor) is tested there.
TEST_F(DesktopNotificationsTest, NotifyCarriesTheRecord) {
  startServer(Server::kMockWithActions);
  const json options = {{"id", 7},
                        {"title", "新消息"},
                        {"body", "你好 <b>"},
                        {"autoCancel", false},
                        {"silent", true},
                        {"extra", {{"url", "/tickets"}}}};
  const CommandResult result = show(options);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(result.value().is_null());

  const auto calls = notifyCalls();
  ASSERT_EQ(calls.size(), 1u);
  const auto& args = calls[0];
  ASSERT_EQ(args.size(), 8u);
  EXPECT_EQ(text(args[0]), kApplicationName);
  EXPECT_EQ(g_variant_get_uint32(args[1]), 0u);
  EXPECT_EQ(text(args[3]), "新消息");
  EXPECT_EQ(text(args[4]), "你好 <b>");
  EXPECT_EQ(texts(args[5]), (std::vector<std::string>{"default", "打开"}));
  EXPECT_EQ(g_variant_get_int32(args[7]), -1);

  GVariant* hints = args[6];
  ASSERT_TRUE(g_variant_is_of_type(hints, G_VARIANT_TYPE_VARDICT)) << g_variant_get_type_string(hints);
  g_autoptr(GVariant) urgency = g_variant_lookup_value(hints, "urgency", G_VARIANT_TYPE_BYTE);
  ASSERT_TRUE(urgency);
  EXPECT_EQ(g_variant_get_byte(urgency), 1);
  g_autoptr(GVariant) category = g_variant_lookup_value(hints, "category", G_VARIANT_TYPE_STRING);
  ASSERT_TRUE(category);
  EXPECT_EQ(text(category), "im.received");
  g_autoptr(GVariant) entry = g_variant_lookup_value(hints, "desktop-entry", G_VARIANT_TYPE_STRING);
  ASSERT_TRUE(entry);
  EXPECT_EQ(text(entry), "com.veltrix.helmark.desktop");
  g_autoptr(GVariant) sound = g_variant_lookup_value(hints, "suppress-sound", G_VARIANT_TYPE_BOOLEAN);
  EXPECT_TRUE(sound && g_variant_get_boolean(sound));
  // Silent: no sound of its own either.
  g_autoptr(GVariant) soundName = g_variant_lookup_value(hints, "sound-name", nullptr);
  EXPECT_FALSE(soundName);
  g_autoptr(GVariant) resident = g_variant_lookup_value(hints, "resident", G_VARIANT_TYPE_BOOLEAN);
  EXPECT_TRUE(resident && g_variant_get_boolean(resident));

  // The icon is named by a PNG file, not sent as pixels with every call.
  g_autoptr(GVariant) image = g_variant_lookup_value(hints, "image-data", nullptr);
  EXPECT_FALSE(image) << "the icon's pixels travel with the call";
  const std::string iconUri = text(args[2]);
  g_autofree gchar* iconPath = g_filename_from_uri(iconUri.c_str(), nullptr, nullptr);
  ASSERT_TRUE(iconPath) << "app_icon is not a file URI: " << iconUri;
  // Read as PNG outright: the file type guess needs the data directories, which the test empties.
  g_autofree gchar* png = nullptr;
  gsize pngSize = 0;
  g_autoptr(GError) error = nullptr;
  ASSERT_TRUE(g_file_get_contents(iconPath, &png, &pngSize, &error)) << error->message;
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", &error);
  ASSERT_TRUE(loader) << error->message;
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png), pngSize, &error) &&
              gdk_pixbuf_loader_close(loader, &error))
      << error->message;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_TRUE(pixbuf);
  // The largest image of the icon, which stays sharp where the server draws it large.
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 64);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 64);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
  ASSERT_EQ(gdk_pixbuf_get_rowstride(pixbuf), 256);
  const guint8* data = gdk_pixbuf_read_pixels(pixbuf);
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + 64 * 256), largeIcon_);
}

// A message that is not silent names its sound, for a server that plays
// sounds and one that plays none alike; nothing suppresses the server's own.
TEST_F(DesktopNotificationsTest, AMessageNamesTheSoundOfANewInstantMessage) {
  startServer(Server::kMockWithActions);
  ASSERT_TRUE(show({{"id", 9}, {"title", "新消息"}, {"body", "客户：你好"}}).has_value());
  const auto calls = notifyCalls();
  ASSERT_EQ(calls.size(), 1u);
  g_autoptr(GVariant) sound = g_variant_lookup_value(calls[0][6], "sound-name", G_VARIANT_TYPE_STRING);
  ASSERT_TRUE(sound);
  EXPECT_EQ(text(sound), "message-new-instant");
  g_autoptr(GVariant) suppress = g_variant_lookup_value(calls[0][6], "suppress-sound", nullptr);
  EXPECT_FALSE(suppress);
}

// A burst larger than a slow server can take within the call bound all at
// once: every notification is shown and none is reported failed or withdrawn.
TEST_F(DesktopNotificationsTest, BurstOnASlowServerIsShownWithoutFalseFailures) {
  startServer(Server::kSlow);
  constexpr int kBurst = 30;  // 4.5 s of the server's time, beyond the 3 s bound
  std::vector<Answer> answers(kBurst);
  for (int i = 0; i < kBurst; ++i) {
    service().show({{"id", i + 1}, {"title", "新消息"}, {"body", "第 " + std::to_string(i + 1) + " 条"}},
                   answers[static_cast<std::size_t>(i)].reply());
  }
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& answer : answers) {
          if (!answer.arrived()) return false;
        }
        return true;
      },
      60s));
  int failed = 0;
  for (const auto& answer : answers) {
    EXPECT_EQ(answer.calls, 1);
    if (!answer.result->has_value()) ++failed;
  }
  EXPECT_EQ(failed, 0) << "notifications reported failed";
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) counts =
      g_dbus_connection_call_sync(bus(), kServerName, kServerPath, "org.helmark.Test", "Counts", nullptr,
                                  G_VARIANT_TYPE("(uu)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  ASSERT_TRUE(counts) << (error ? error->message : "");
  guint32 shown = 0, closed = 0;
  g_variant_get(counts, "(uu)", &shown, &closed);
  EXPECT_EQ(shown, static_cast<guint32>(kBurst));
  EXPECT_EQ(closed, 0u) << "notifications withdrawn as late";
}

TEST_F(DesktopNotificationsTest, NoServerAnswersShowWithAnError) {
  startServer(Server::kNone);
  const CommandResult result = show({{"title", "t"}});
  EXPECT_FALSE(result.has_value());
  EXPECT_FALSE(result.error().empty());
}

// ---------------------------------------------------------------------------
// Actions

TEST_F(DesktopNotificationsTest, ActionOnOurNotificationReachesEveryChannel) {
  startServer(Server::kMockWithActions);
  listen(4);
  listen(9);
  listen(4);  // registering twice delivers once
  const json extra = {{"tag", "t"}, {"url", "/tickets"}, {"ticketId", 42}, {"channelType", ""}};
  ASSERT_TRUE(show({{"id", 123}, {"title", "A"}, {"extra", extra}}).has_value());
  const guint32 serverId = lastServerId();
  ASSERT_NE(serverId, 0u);

  emitAction(serverId);
  ASSERT_TRUE(waitFor([&] { return delivered_.size() >= 2; }));
  const json expected = {{"actionTypeId", "default"}, {"id", 123}, {"extra", extra}};
  ASSERT_EQ(deliveredOn(4).size(), 1u);
  ASSERT_EQ(deliveredOn(9).size(), 1u);
  EXPECT_EQ(deliveredOn(4)[0].message, expected);
  EXPECT_EQ(deliveredOn(9)[0].message, expected);
  EXPECT_EQ(delivered_.size(), 2u);
}

TEST_F(DesktopNotificationsTest, SignalsForNotificationsNotOursAreIgnored) {
  startServer(Server::kMockWithActions);
  listen(1);
  ASSERT_TRUE(show({{"id", 1}, {"title", "first"}, {"extra", {{"n", 1}}}}).has_value());
  const guint32 first = lastServerId();
  ASSERT_TRUE(show({{"id", 2}, {"title", "second"}, {"extra", {{"n", 2}}}}).has_value());
  const guint32 second = lastServerId();
  ASSERT_NE(first, second);

  // A foreign id, then one of ours closed by the server: neither is ours any more.
  emitAction(second + 1000);
  emitSignal("NotificationClosed", "uu", [&] {
    GVariant* args[] = {g_variant_new_variant(g_variant_new_uint32(first)),
                        g_variant_new_variant(g_variant_new_uint32(2))};
    return g_variant_new_array(G_VARIANT_TYPE_VARIANT, args, 2);
  }());
  emitAction(first);
  // Signals from one sender arrive in order: once this one is here, the
  // earlier ones have been handled.
  emitAction(second);
  ASSERT_TRUE(waitFor([&] { return !delivered_.empty(); }));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].message["id"], json(2));
  EXPECT_EQ(delivered_[0].message["extra"], json({{"n", 2}}));
}

TEST_F(DesktopNotificationsTest, HostNotificationClickRunsTheHostActionAndReachesNoChannel) {
  startServer(Server::kMockWithActions);
  listen(1);
  int clicks = 0;
  Answer answer;
  service().showFromHost(
      "下载完成", "report (1).txt", kTransferCompleteCategory, [&] { ++clicks; }, answer.reply());
  ASSERT_TRUE(waitFor([&] { return answer.arrived(); }));
  ASSERT_TRUE(answer.result->has_value()) << answer.result->error();
  const guint32 hostId = lastServerId();
  const auto calls = notifyCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(text(calls[0][3]), "下载完成");
  EXPECT_EQ(text(calls[0][4]), "report (1).txt");
  EXPECT_EQ(texts(calls[0][5]), (std::vector<std::string>{"default", "打开"}));
  g_autoptr(GVariant) category = g_variant_lookup_value(calls[0][6], "category", G_VARIANT_TYPE_STRING);
  ASSERT_TRUE(category);
  EXPECT_EQ(text(category), "transfer.complete");
  g_autoptr(GVariant) sound = g_variant_lookup_value(calls[0][6], "sound-name", nullptr);
  EXPECT_FALSE(sound) << "a download's notice has no sound of its own";

  ASSERT_TRUE(show({{"id", 8}, {"title", "page"}}).has_value());
  emitAction(hostId, "other");  // not the default action: nothing runs
  emitAction(hostId);
  // Signals arrive in order: once the page's click is here, the host's were handled.
  emitAction(lastServerId());
  ASSERT_TRUE(waitFor([&] { return !delivered_.empty(); }));
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].message["id"], json(8));

  Answer invalid;
  service().showFromHost(
      "bad \xff", "", kTransferErrorCategory, [&] { ++clicks; }, invalid.reply());
  ASSERT_TRUE(invalid.arrived());
  EXPECT_FALSE(invalid.result->has_value());
}

TEST_F(DesktopNotificationsTest, ResetChannelsForgetsEarlierChannels) {
  startServer(Server::kMockWithActions);
  listen(1);
  ASSERT_TRUE(show({{"id", 5}, {"title", "A"}}).has_value());
  const guint32 serverId = lastServerId();
  service().resetChannels();
  listen(2);
  emitAction(serverId);
  ASSERT_TRUE(waitFor([&] { return !delivered_.empty(); }));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].channel, 2);
  // A notification shown without extra still carries an (empty) extra map.
  EXPECT_EQ(delivered_[0].message, json({{"actionTypeId", "default"}, {"id", 5}, {"extra", json::object()}}));
}

TEST_F(DesktopNotificationsTest, TheInstalledThemeIconIsNamedWhereThePackagePutIt) {
  const std::filesystem::path apps = dataDirectory_ / "system" / "icons" / "hicolor" / "scalable" / "apps";
  std::filesystem::create_directories(apps);
  ASSERT_TRUE(g_file_set_contents((apps / "com.veltrix.helmark.desktop.svg").c_str(), "<svg/>", -1, nullptr));
  startServer(Server::kMock);
  ASSERT_TRUE(show({{"title", "t"}}).has_value());
  const auto calls = notifyCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(text(calls[0][2]), "com.veltrix.helmark.desktop");
}

TEST_F(DesktopNotificationsTest, WithdrawsWhatIsStillOnScreen) {
  startServer(Server::kMockWithActions);
  ASSERT_TRUE(show({{"id", 1}, {"title", "first"}}).has_value());
  const guint32 first = lastServerId();
  Answer host;
  service().showFromHost("下载失败", "a.txt", kTransferErrorCategory, {}, host.reply());
  ASSERT_TRUE(waitFor([&] { return host.arrived(); }));
  const guint32 second = lastServerId();
  ASSERT_TRUE(show({{"id", 3}, {"title", "third"}}).has_value());
  const guint32 third = lastServerId();
  // The server closed the third itself: it is no longer on screen.
  emitSignal("NotificationClosed", "uu", [&] {
    GVariant* args[] = {g_variant_new_variant(g_variant_new_uint32(third)),
                        g_variant_new_variant(g_variant_new_uint32(2))};
    return g_variant_new_array(G_VARIANT_TYPE_VARIANT, args, 2);
  }());
  // A click proves that the signal before it was handled.
  listen(1);
  emitAction(first);
  ASSERT_TRUE(waitFor([&] { return !delivered_.empty(); }));

  service().withdrawShown();
  std::vector<guint32> closed;
  ASSERT_TRUE(waitFor([&] {
    g_autoptr(GVariant) reply = mockCall("GetMethodCalls", g_variant_new("(s)", "CloseNotification"), "(a(tav))");
    g_autoptr(GVariant) list = g_variant_get_child_value(reply, 0);
    closed.clear();
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      g_autoptr(GVariant) call = g_variant_get_child_value(list, i);
      g_autoptr(GVariant) args = g_variant_get_child_value(call, 1);
      g_autoptr(GVariant) boxed = g_variant_get_child_value(args, 0);
      g_autoptr(GVariant) id = g_variant_get_variant(boxed);
      // The mock keeps the number as it took it, signed or not.
      closed.push_back(g_variant_is_of_type(id, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(id)
                                                                       : static_cast<guint32>(g_variant_get_int32(id)));
    }
    return closed.size() >= 2;
  }));
  EXPECT_EQ(closed, (std::vector<guint32>{first, second}));
}

// ---------------------------------------------------------------------------
// Malformed arguments (the core's readers decide which): answered with an
// error text, never sent to the server.

TEST_F(DesktopNotificationsTest, AMalformedRecordIsRefusedAndNeverSent) {
  startServer(Server::kMock);
  Answer answer;
  service().show({{"title", 5}}, answer.reply());
  ASSERT_TRUE(answer.arrived());
  EXPECT_EQ(answer.calls, 1);
  ASSERT_FALSE(answer.result->has_value());
  EXPECT_EQ(answer.result->error(), "invalid notification options");
  // A valid record afterwards is the only one the server sees.
  ASSERT_TRUE(show({{"title", "valid"}}).has_value());
  const auto calls = notifyCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(text(calls[0][3]), "valid");
}

TEST_F(DesktopNotificationsTest, MalformedListenArgumentsAreRefused) {
  Answer answer;
  service().listenActions({{"event", "actionperformed"}, {"handler", 1}}, answer.reply());
  ASSERT_TRUE(answer.arrived());
  EXPECT_EQ(answer.calls, 1);
  ASSERT_FALSE(answer.result->has_value());
  EXPECT_EQ(answer.result->error(), "invalid notification listener arguments");
}

TEST_F(DesktopNotificationsTest, ListenAcceptsChannelZero) {
  Answer answer;
  service().listenActions({{"event", "actionPerformed"}, {"handler", 0}}, answer.reply());
  ASSERT_TRUE(answer.arrived());
  ASSERT_TRUE(answer.result->has_value()) << answer.result->error();
  EXPECT_TRUE(answer.result->value().is_null());
}

}  // namespace
}  // namespace helmark::gtk
