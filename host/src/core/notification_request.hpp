#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace helmark {

// The desktop's notification categories: what the page shows are messages
// to the agent; the host's own tell how a download ended.
inline constexpr char kMessageCategory[] = "im.received";
inline constexpr char kTransferCompleteCategory[] = "transfer.complete";
inline constexpr char kTransferErrorCategory[] = "transfer.error";

// What a notification of a category asks of the desktop besides its texts:
// the sound to play (a name from the freedesktop sound theme's naming list,
// sent as the "sound-name" hint, which a server that plays no sounds
// ignores; empty for none of its own), and whether the window asks for the
// agent's attention when another window has the focus
// (core/notification_attention.hpp). A message to the agent asks for both;
// the host's download notices for neither: the agent started the download.
struct NotificationPresentation {
  std::string_view soundName;
  bool asksAttention = false;
};

// An unknown category asks for nothing.
NotificationPresentation presentationOf(std::string_view category);

// What the notification service takes from the page's notification record.
struct NotificationRequest {
  std::string title;
  std::string body;
  bool silent = false;
  bool resident = false;
  nlohmann::json id;
  nlohmann::json extra;
  std::string category = kMessageCategory;
};

// The action a click on a notification invokes, and its label.
inline constexpr char kDefaultNotificationAction[] = "default";
inline constexpr char kDefaultNotificationActionLabel[] = "打开";

// options: {title, body, id, extra, autoCancel, silent, ...}; nullopt when the
// record has no title text or a text is not valid UTF-8.
std::optional<NotificationRequest> readNotificationRequest(const nlohmann::json& options);

// args {event: "actionPerformed", handler: <channel id>}: the channel id, or
// nullopt for anything else.
std::optional<long long> readListenHandler(const nlohmann::json& args);

// The body (valid UTF-8) as the notification server is to get it. The page's texts are
// plain text; a server that renders markup in bodies (and with it links and
// images) gets them escaped, so nothing in them turns into a tag.
std::string notificationBodyText(std::string_view body, const std::vector<std::string>& serverCapabilities);

// What one Notify call carries besides the application's name and icon, as
// plain data for the bus code to put into the call.
struct NotifyContent {
  std::string title;
  std::string body;                  // as notificationBodyText gives it
  std::vector<std::string> actions;  // action key, label, ...; none when the server has no actions
  std::uint8_t urgency = 1;          // normal
  std::string soundName;             // the "sound-name" hint; empty for none
  bool suppressSound = false;
  bool resident = false;
  std::string desktopEntry;
  std::string category;
};

NotifyContent notifyContentFor(const NotificationRequest& request, const std::vector<std::string>& serverCapabilities);

}  // namespace helmark
