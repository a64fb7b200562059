#pragma once

#include <gio/gio.h>

#include <string>

#include "core/embedded_asset_set.hpp"
#include "core/notification_request.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// What every Notify call of the program carries besides the notification's
// own content: the application's name and its icon.
class NotifyCallFrame {
 public:
  NotifyCallFrame(std::string applicationName, WindowIcon icon)
      : applicationName_(std::move(applicationName)), windowIcon_(icon) {}

  // The parameters of one Notify call (floating), for `content`.
  GVariant* parameters(const NotifyContent& content);

 private:
  // On the first notification: the installed theme icon's name, else the
  // icon as a PNG file, else (no file can be written) its pixels.
  void prepareIcon();

  std::string applicationName_;
  WindowIcon windowIcon_;
  bool iconPrepared_ = false;
  std::string iconUri_;  // app_icon: a theme icon name or a file:// URI
  GBytesPtr iconPixels_;
};

}  // namespace helmark::gtk
