#include "platform/gtk/opener/url_launcher.hpp"

#include <gio/gio.h>

namespace helmark::gtk {

void launchDefaultHandler(const std::string& address, CommandReply reply) {
  auto* pending = new CommandReply(std::move(reply));
  g_app_info_launch_default_for_uri_async(
      address.c_str(), nullptr, nullptr,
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
