#include "core/command_router.hpp"

#include "core/bounded_json.hpp"

namespace helmark {
namespace {

constexpr std::size_t kMaxMessageBytes = 1 << 20;
// Deeper records or lists are refused: handlers copy and serialise arguments
// recursively, so depth is what bounds their stack.
constexpr int kMaxNesting = 64;

std::string fullName(std::string_view group, const std::string& command) { return std::string(group) + "|" + command; }

}  // namespace

Result<BridgeRequest> parseBridgeRequest(std::string_view text) {
  if (text.size() > kMaxMessageBytes) return Failure("message too large");
  auto message = parseBoundedJson(text, kMaxNesting);
  if (message.is_discarded() || !message.is_object()) return Failure("malformed message");
  auto command = message.find("command");
  if (command == message.end() || !command->is_string() || command->get_ref<const std::string&>().empty()) {
    return Failure("malformed message: command must be a non-empty text");
  }
  BridgeRequest request{command->get<std::string>()};
  if (auto args = message.find("args"); args != message.end() && !args->is_null()) {
    if (!args->is_object()) return Failure("malformed message: args must be a record");
    request.args = *args;
  }
  return request;
}

std::string bridgeAnswerText(const CommandResult& result) {
  const nlohmann::json answer = result ? nlohmann::json{{"ok", true}, {"value", *result}}
                                       : nlohmann::json{{"ok", false}, {"error", result.error()}};
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void CommandRouter::dispatch(const CommandOrigin& origin, std::string_view messageText, CommandReply reply) const {
  const auto parsed = parseBridgeRequest(messageText);
  if (!parsed) return reply(Failure(parsed.error()));
  const BridgeRequest& request = *parsed;
  if (auto access = checkCommandAccess(capability_, origin, request.command); !access) {
    return reply(Failure(access.error()));
  }
  auto name = splitCommandName(request.command);
  auto group = groups_.find(name.group);
  if (group == groups_.end()) return reply(Failure(notFoundError(request.command)));
  group->second(name.command, request.args, std::move(reply));
}

CommandRouter::GroupHandler windowCommandHandler(WindowControls& window) {
  return [&window](const std::string& command, const nlohmann::json& args, CommandReply reply) {
    // A label names the target window; without one the sender's window is meant.
    if (auto label = args.find("label"); label != args.end()) {
      if (!label->is_string()) return reply(Failure("invalid window label"));
      if (label->get_ref<const std::string&>() != "main") {
        return reply(Failure("window not found: " + label->get<std::string>()));
      }
    }
    if (command == "minimizeWindow") return reply(window.minimize());
    if (command == "toggleWindowMaximized") return reply(window.toggleMaximize());
    if (command == "dragRegionToggleMaximized") {
      return reply(window.isResizable() ? window.toggleMaximize() : CommandResult(nullptr));
    }
    if (command == "closeWindow") return reply(window.close());
    if (command == "startWindowDrag") return reply(window.startDrag());
    if (command == "showWindow") return reply(window.show());
    if (command == "unminimizeWindow") return reply(window.unminimize());
    if (command == "focusWindow") return reply(window.focus());
    reply(Failure(notFoundError(fullName("window", command))));
  };
}

CommandRouter::GroupHandler urlOpenerCommandHandler(const ShellCapability& capability,
                                                    std::function<void(const std::string&, CommandReply)> launch) {
  return [&capability, launch = std::move(launch)](const std::string& command, const nlohmann::json& args,
                                                   CommandReply reply) {
    if (command != "openExternalUrl") return reply(Failure(notFoundError(fullName("opener", command))));
    auto url = args.find("url");
    if (url == args.end() || !url->is_string()) return reply(Failure("invalid url argument"));
    const auto& address = url->get_ref<const std::string&>();
    if (auto scope = checkUrlOpenerScope(capability, address); !scope) return reply(Failure(scope.error()));
    // Naming another program to open the address with is not offered: only
    // the user's default handler is ever started.
    if (auto with = args.find("with"); with != args.end() && !with->is_null()) {
      return reply(Failure("opening with another program is not supported"));
    }
    launch(address, std::move(reply));
  };
}

}  // namespace helmark
