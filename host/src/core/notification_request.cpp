#include "core/notification_request.hpp"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/product_identity.hpp"

namespace helmark {
namespace {

constexpr char kActionEvent[] = "actionPerformed";

bool isValidText(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace

std::optional<NotificationRequest> readNotificationRequest(const nlohmann::json& options) {
  if (!options.is_object()) return std::nullopt;
  const auto title = options.find("title");
  if (title == options.end() || !title->is_string()) return std::nullopt;
  NotificationRequest request;
  request.title = title->get<std::string>();
  if (const auto body = options.find("body"); body != options.end() && body->is_string()) {
    request.body = body->get<std::string>();
  }
  if (!isValidText(request.title) || !isValidText(request.body)) return std::nullopt;
  if (const auto silent = options.find("silent"); silent != options.end() && silent->is_boolean()) {
    request.silent = silent->get<bool>();
  }
  if (const auto autoCancel = options.find("autoCancel"); autoCancel != options.end() && autoCancel->is_boolean()) {
    request.resident = !autoCancel->get<bool>();
  }
  request.id = options.value("id", nlohmann::json());
  request.extra = options.value("extra", nlohmann::json::object());
  return request;
}

std::optional<long long> readListenHandler(const nlohmann::json& args) {
  if (!args.is_object()) return std::nullopt;
  const auto event = args.find("event");
  if (event == args.end() || !event->is_string() || event->get<std::string>() != kActionEvent) return std::nullopt;
  const auto handler = args.find("handler");
  if (handler == args.end()) return std::nullopt;
  if (handler->is_number_unsigned()) {
    const auto value = handler->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(LLONG_MAX)) return std::nullopt;
    return static_cast<long long>(value);
  }
  if (handler->is_number_integer()) {
    const auto value = handler->get<long long>();
    if (value < 0) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::string notificationBodyText(std::string_view body, const std::vector<std::string>& serverCapabilities) {
  // Links and images are markup too; a server may offer them without saying "body-markup".
  const bool rendersMarkup = std::any_of(serverCapabilities.begin(), serverCapabilities.end(), [](const auto& name) {
    return name == "body-markup" || name == "body-hyperlinks" || name == "body-images";
  });
  if (!rendersMarkup) return std::string(body);
  g_autofree char* escaped = g_markup_escape_text(body.data(), static_cast<gssize>(body.size()));
  return escaped;
}

NotifyContent notifyContentFor(const NotificationRequest& request, const std::vector<std::string>& serverCapabilities) {
  NotifyContent content;
  content.title = request.title;
  content.body = notificationBodyText(request.body, serverCapabilities);
  // A click can only be offered where the server shows actions.
  if (std::find(serverCapabilities.begin(), serverCapabilities.end(), "actions") != serverCapabilities.end()) {
    content.actions = {kDefaultNotificationAction, kDefaultNotificationActionLabel};
  }
  content.suppressSound = request.silent;
  content.resident = request.resident;
  content.desktopEntry = APPLICATION_IDENTIFIER;
  content.category = request.category;
  return content;
}

}  // namespace helmark
