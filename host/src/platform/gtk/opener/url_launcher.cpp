#include "platform/gtk/opener/url_launcher.hpp"

#include <gio/gio.h>

#include "platform/gtk/window/activation.hpp"

namespace helmark::gtk {

void launchDefaultHandler(const std::string& address, CommandReply reply) {
  launchDefaultHandlerFor(address, {}, std::move(reply));
}

void launchDefaultHandlerFor(const std::string& address, const std::string& activationToken, CommandReply reply) {
  g_autoptr(GAppLaunchContext) context = nullptr;
  if (!activationToken.empty()) {
    context = g_app_launch_context_new();
    lendActivationToken(context, activationToken);
  }
  auto* pending = new CommandReply(std::move(reply));
  g_app_info_launch_default_for_uri_async(
      address.c_str(), context, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<CommandReply> reply(static_cast<CommandReply*>(data));
        g_autoptr(GError) error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*reply)(CommandResult(nullptr));
        } else {
          (*reply)(Failure(error->message));
        }
      },
      pending);
}

}  // namespace helmark::gtk
