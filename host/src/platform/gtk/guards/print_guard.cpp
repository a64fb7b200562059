#include "platform/gtk/guards/print_guard.hpp"

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

void guardPrinting(WebKitWebView* view, std::shared_ptr<UserActions> actions) {
  connectSignal<gboolean(WebKitWebView*, WebKitPrintOperation*)>(
      view, "print", [actions](WebKitWebView*, WebKitPrintOperation*) -> gboolean {
        if (actions->gate().admitPrint(UserActions::now())) return FALSE;  // WebKit shows the dialog
        g_printerr("print request ignored: no user action\n");
        return TRUE;
      });
}

}  // namespace helmark::gtk
