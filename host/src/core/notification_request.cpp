#include "core/notification_request.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "core/product_identity.hpp"
#include "core/utf8_text.hpp"

namespace helmark {
namespace {

constexpr char kActionEvent[] = "actionPerformed";

bool isValidText(const std::string& text) { return isValidUtf8(text); }

// Control characters that markup may not carry as they are; tab, line feed,
// carriage return and U+0085 (a line break) may.
bool needsCharacterReference(char32_t c) {
  return (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x84) ||
         (c >= 0x86 && c <= 0x9F);
}

// The body as markup text: the five markup characters as entities, the
// control characters that markup may not carry as character references.
std::string escapedMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = nextUtf8Char(text, at);
    switch (text[at]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (const char32_t c = utf8CharAt(text, at); needsCharacterReference(c)) {
          char reference[16];
          std::snprintf(reference, sizeof reference, "&#x%x;", static_cast<unsigned>(c));
          out += reference;
        } else {
          out.append(text.substr(at, next - at));
        }
    }
    at = next;
  }
  return out;
}

// Each category's presentation, as presentationOf gives it.
struct CategoryPresentation {
  std::string_view category;
  NotificationPresentation presentation;
};
constexpr CategoryPresentation kPresentations[] = {
    {kMessageCategory, {"message-new-instant", true}},
    {kTransferCompleteCategory, {"", false}},
    {kTransferErrorCategory, {"", false}},
};

}  // namespace

NotificationPresentation presentationOf(std::string_view category) {
  for (const auto& entry : kPresentations) {
    if (entry.category == category) return entry.presentation;
  }
  return {};
}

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
  return escapedMarkup(body);
}

NotifyContent notifyContentFor(const NotificationRequest& request, const std::vector<std::string>& serverCapabilities) {
  NotifyContent content;
  content.title = request.title;
  content.body = notificationBodyText(request.body, serverCapabilities);
  // A click can only be offered where the server shows actions.
  if (std::find(serverCapabilities.begin(), serverCapabilities.end(), "actions") != serverCapabilities.end()) {
    content.actions = {kDefaultNotificationAction, kDefaultNotificationActionLabel};
  }
  // A silent notification asks for no sound: none of its own, none of the server's.
  if (!request.silent) content.soundName = presentationOf(request.category).soundName;
  content.suppressSound = request.silent;
  content.resident = request.resident;
  content.desktopEntry = APPLICATION_IDENTIFIER;
  content.category = request.category;
  return content;
}

}  // namespace helmark
