#include "platform/gtk/guards/back_office_guards.hpp"

#include "platform/gtk/downloads/downloads.hpp"
#include "platform/gtk/downloads/handed_downloads.hpp"
#include "platform/gtk/guards/print_guard.hpp"
#include "platform/gtk/guards/user_actions.hpp"

namespace helmark::gtk {

void guardDownloadsAndPrinting(WebKitWebView* view, WebKitWebContext* context, const ApplicationContext& application) {
  std::shared_ptr<UserActions> actions = UserActions::watch(view);
  Downloads::attach(
      view, context, actions,
      {application.settings.companyDomain, application.configuration.productName, application.windowIcon});
  receiveHandedDownloads(view, application.settings.companyDomain);
  guardPrinting(view, std::move(actions));
}

}  // namespace helmark::gtk
