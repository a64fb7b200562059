// Command messages from page script, through the router and the argument
// readers of every group, to stand-ins for the platform's actions.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/command_router.hpp"
#include "core/notification_request.hpp"
#include "core/shell_capability.hpp"
#include "fuzz_check.hpp"

namespace {

struct NullWindow : helmark::WindowControls {
  helmark::CommandResult minimize() override { return helmark::CommandResult(nullptr); }
  helmark::CommandResult toggleMaximize() override { return helmark::CommandResult(nullptr); }
  helmark::CommandResult close() override { return helmark::CommandResult(nullptr); }
  helmark::CommandResult startDrag() override { return helmark::CommandResult(nullptr); }
  helmark::CommandResult show() override { return helmark::CommandResult(nullptr); }
  helmark::CommandResult unminimize() override { return helmark::CommandResult(nullptr); }
  helmark::CommandResult focus() override { return helmark::CommandResult(nullptr); }
  bool isResizable() const override { return true; }
};

helmark::CommandRouter& router() {
  static NullWindow window;
  static helmark::CommandRouter instance = [] {
    helmark::CommandRouter r(helmark::shellCapability());
    r.addGroup("window", helmark::windowCommandHandler(window));
    r.addGroup("opener", helmark::urlOpenerCommandHandler(
                             helmark::shellCapability(), [](const std::string& url, helmark::CommandReply reply) {
                               FUZZ_CHECK(helmark::checkUrlOpenerScope(helmark::shellCapability(), url).has_value());
                               reply(helmark::CommandResult(nullptr));
                             }));
    // The notification group's readers, as the platform's service uses them.
    r.addGroup("notification", [](const std::string& command, const nlohmann::json& args, helmark::CommandReply reply) {
      if (command == "showNativeNotification") {
        auto request = helmark::readNotificationRequest(args.value("options", nlohmann::json()));
        if (!request) return reply(helmark::Failure("invalid notification options"));
        const std::string body = helmark::notificationBodyText(request->body, {"body", "body-markup"});
        FUZZ_CHECK(body.find('<') == std::string::npos);
        // The remembered id and extra go back to the page as one message.
        const nlohmann::json message = {{"id", request->id}, {"extra", request->extra}};
        (void)message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return reply(helmark::CommandResult(nullptr));
      }
      if (command == "listen_notification_actions") {
        return reply(helmark::readListenHandler(args) ? helmark::CommandResult(nullptr) : helmark::Failure("invalid"));
      }
      reply(helmark::Failure(helmark::notFoundError("notification|" + command)));
    });
    return r;
  }();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool local : {true, false}) {
    int answers = 0;
    router().dispatch({"main", local}, text, [&answers](helmark::CommandResult result) {
      ++answers;
      // Answers travel back as JSON text, whatever text they carry.
      FUZZ_CHECK(!nlohmann::json::parse(helmark::bridgeAnswerText(result), nullptr, false).is_discarded());
    });
    FUZZ_CHECK(answers == 1);
  }
  return 0;
}
