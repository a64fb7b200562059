#include "platform/gtk/guards/user_actions.hpp"

#include <chrono>

#include "core/trusted_origin.hpp"
#include "generated/page_scripts.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr char kInputWorld[] = "helmark-input";
constexpr char kInputHandlerName[] = "helmarkInput";
// How long after a press on the view its report from the page may come: the
// event goes to the web process and back, which takes milliseconds unless
// the page is busy.
constexpr std::chrono::milliseconds kReportDelay{1500};
// The view's data under which it keeps a weak reference to its watcher.
constexpr char kWatcherKey[] = "helmark-user-actions";

}  // namespace

std::shared_ptr<UserActions> UserActions::watch(WebKitWebView* view, const std::string& companyDomain) {
  auto actions = std::make_shared<UserActions>();
  std::weak_ptr<UserActions> weak = actions;
  g_object_set_data_full(G_OBJECT(view), kWatcherKey, new std::weak_ptr<UserActions>(weak),
                         [](gpointer data) { delete static_cast<std::weak_ptr<UserActions>*>(data); });
  // Connected before WebKit's own handlers run, and never consuming the event.
  connectSignal<gboolean(GtkWidget*, GdkEventButton*)>(view, "button-press-event",
                                                       [weak](GtkWidget*, GdkEventButton*) -> gboolean {
                                                         if (auto self = weak.lock()) self->pressed(now());
                                                         return FALSE;
                                                       });
  connectSignal<gboolean(GtkWidget*, GdkEventKey*)>(view, "key-press-event",
                                                    [weak](GtkWidget*, GdkEventKey* event) -> gboolean {
                                                      if (event->is_modifier || event->keyval == GDK_KEY_Escape)
                                                        return FALSE;
                                                      if (auto self = weak.lock()) self->pressed(now());
                                                      return FALSE;
                                                    });
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  addDocumentStartScript(content, page_scripts::user_input, ScriptFrames::All, kInputWorld);
  // The content manager outlives the view's guards.
  actions->reports_ =
      receiveScriptMessages(content, kInputHandlerName, kInputWorld, [weak, companyDomain](const std::string& origin) {
        auto self = weak.lock();
        if (!self || !self->unclaimedPress_ || !trustedOrigin(origin, companyDomain)) return;
        const auto at = now();
        const bool recent = at >= *self->unclaimedPress_ && at - *self->unclaimedPress_ <= kReportDelay;
        self->unclaimedPress_.reset();  // one press, one action
        if (!recent) return;
        self->gate_.noteUserAction(at);
        self->latest_.claimedByBackOffice(at);
      });
  return actions;
}

std::shared_ptr<UserActions> UserActions::of(WebKitWebView* view) {
  auto* watcher = static_cast<std::weak_ptr<UserActions>*>(g_object_get_data(G_OBJECT(view), kWatcherKey));
  return watcher ? watcher->lock() : nullptr;
}

void UserActions::pressed(UserActionGate::Clock::time_point at) {
  unclaimedPress_ = at;
  latest_.pressed(at);
}

}  // namespace helmark::gtk
