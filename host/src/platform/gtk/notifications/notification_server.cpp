/*
 * Turns errors into plain text, and text into a task's failure.
 */
#include "platform/gtk/notifications/notification_server.hpp"

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

std::string notificationErrorText(const GError* error) {
  if (!error) return "unknown error";
  // Stripping edits the message in place, so it works on a copy of the caller's const error.
  GErrorPtr copy(g_error_copy(error));
  g_dbus_error_strip_remote_error(copy.get());
  return copy->message ? copy->message : "unknown error";
}

void returnFailure(GTask* task, const std::string& text) {
  g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", text.c_str());
}

}  // namespace helmark::gtk
