#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/find_bar.hpp"

namespace helmark::gtk {

// A browser's find and print keys in the framed documents (browser-keys.js
// in a world of the host's own): Ctrl+F opens the find bar, Ctrl+P prints the
// document, unless the page handles the key itself.
class BrowserKeys {
 public:
  explicit BrowserKeys(WebKitWebView* view);

 private:
  FindBar findBar_;
  SignalConnection requests_;
};

}  // namespace helmark::gtk
