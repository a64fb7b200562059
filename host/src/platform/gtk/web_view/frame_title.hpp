#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The title of the back office's document (frame-title.js, in a world of the
// host's own), handed to `tell` at first and on every change: the shell names
// its frame after it, as assistive technology names the framed document after
// its frame element.
class FrameTitleWatch {
 public:
  FrameTitleWatch(WebKitWebView* view, std::function<void(const std::string& title)> tell);

 private:
  SignalConnection messages_;
};

}  // namespace helmark::gtk
