// The notification service's request readers and the text it hands to the
// server, on any JSON the page can send (parsed as the router parses it).
#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/command_router.hpp"
#include "core/log_text.hpp"
#include "core/notification_request.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Log lines of page text: bounded and valid UTF-8 whatever comes in.
  const std::string line = helmark::textForLog(text, 64);
  FUZZ_CHECK(g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr));
  FUZZ_CHECK(line.size() <= 64 * 3 + 32);

  const auto parsed = helmark::parseBridgeRequest(
      std::string(R"({"command":"notification|showNativeNotification","args":)") + std::string(text) + "}");
  if (!parsed) return 0;
  const nlohmann::json& args = parsed->args;
  (void)helmark::readListenHandler(args);
  const auto options = args.find("options");
  if (options == args.end()) return 0;
  const auto notification = helmark::readNotificationRequest(*options);
  if (!notification) return 0;
  for (const char* capability : {"body", "body-markup", "body-hyperlinks", "body-images"}) {
    const std::string body = helmark::notificationBodyText(notification->body, {capability});
    FUZZ_CHECK(g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr));
    if (std::string_view(capability) != "body") FUZZ_CHECK(body.find_first_of("<>") == std::string::npos);
  }
  return 0;
}
