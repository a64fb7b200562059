#pragma once

#include <gio/gio.h>

#include <string>

namespace helmark::gtk {

// The freedesktop notification interface on the session bus.
inline constexpr char kNotificationBusName[] = "org.freedesktop.Notifications";
inline constexpr char kNotificationObjectPath[] = "/org/freedesktop/Notifications";
inline constexpr char kNotificationInterface[] = "org.freedesktop.Notifications";

// One method call to the notification server, never starting one (a server
// that is not running does not answer for notifications).
inline void callNotificationServer(GDBusConnection* connection, const char* method, GVariant* parameters,
                                   const char* replyType, int timeoutMs, GCancellable* cancellable,
                                   GAsyncReadyCallback callback, gpointer data) {
  g_dbus_connection_call(connection, kNotificationBusName, kNotificationObjectPath, kNotificationInterface, method,
                         parameters, replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         timeoutMs, cancellable, callback, data);
}

// The text of an error for the page, without GDBus's remote-error prefix.
std::string notificationErrorText(const GError* error);

// Returns a failure with `text` from `task`: the one form of every failure of a step.
void returnFailure(GTask* task, const std::string& text);

}  // namespace helmark::gtk

namespace helmark::gtk {

// Runs the body of a GIO callback: nothing may throw back into GLib.
template <typename Body>
void runGuarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    g_warning("notification service: a D-Bus answer could not be handled");
  }
}

}  // namespace helmark::gtk
