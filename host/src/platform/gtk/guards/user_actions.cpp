#include "platform/gtk/guards/user_actions.hpp"

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

std::shared_ptr<UserActions> UserActions::watch(WebKitWebView* view) {
  auto actions = std::make_shared<UserActions>();
  std::weak_ptr<UserActions> weak = actions;
  // Connected before WebKit's own handlers run, and never consuming the event.
  connectSignal<gboolean(GtkWidget*, GdkEventButton*)>(view, "button-press-event",
                                                       [weak](GtkWidget*, GdkEventButton*) -> gboolean {
                                                         if (auto self = weak.lock()) self->gate_.noteUserAction(now());
                                                         return FALSE;
                                                       });
  connectSignal<gboolean(GtkWidget*, GdkEventKey*)>(view, "key-press-event",
                                                    [weak](GtkWidget*, GdkEventKey* event) -> gboolean {
                                                      if (event->is_modifier || event->keyval == GDK_KEY_Escape)
                                                        return FALSE;
                                                      if (auto self = weak.lock()) self->gate_.noteUserAction(now());
                                                      return FALSE;
                                                    });
  return actions;
}

}  // namespace helmark::gtk
