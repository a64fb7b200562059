#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/gtk/guards/user_actions.hpp"

namespace helmark::gtk {

// A print request of a page (window.print()) opens the system print dialog
// only right after a user action, once per action; any other is ignored
// with a line on standard error. The dialog's file output defaults to the
// user's documents folder.
void guardPrinting(WebKitWebView* view, std::shared_ptr<UserActions> actions);

}  // namespace helmark::gtk
