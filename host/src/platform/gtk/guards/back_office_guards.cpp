/*
 * Makes one user-action watcher for the view and hands it to both the download and the print rule,
 * so both judge by the same presses.
 */
#include "platform/gtk/guards/back_office_guards.hpp"

#include "platform/gtk/guards/print_guard.hpp"
#include "platform/gtk/guards/user_actions.hpp"

namespace helmark::gtk {

std::unique_ptr<Downloads> guardDownloadsAndPrinting(WebKitWebView* view, const ApplicationContext& application,
                                                     DesktopNotifications& notifications) {
  std::shared_ptr<UserActions> actions = UserActions::watch(view, application.settings.companyDomain);
  auto downloads = std::make_unique<Downloads>(view, actions, application.settings.companyDomain, notifications);
  // Moved only here, since building Downloads still reads the pointer.
  guardPrinting(view, std::move(actions));
  return downloads;
}

}  // namespace helmark::gtk
