#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/command_check.hpp"
#include "core/command_result.hpp"

namespace helmark {

// Wire form of one page-to-host message, sent by the bridge script as JSON
// text: {"command": "group|name", "args": {...}}. "args" may be absent.
struct BridgeRequest {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
};

// Parses untrusted message text; an error text for anything malformed.
Result<BridgeRequest> parseBridgeRequest(std::string_view text);

// Wire form of the answer to one message, the text that settles the page's
// promise: {"ok":true,"value":...} or {"error":"...","ok":false}. Text that
// is not valid UTF-8 is replaced, never refused.
std::string bridgeAnswerText(const CommandResult& result);

// Runs page commands: validates the message, applies the access check and
// hands granted commands to the handler of their group.
class CommandRouter {
 public:
  // Answers one granted command of the group (or "not found").
  using GroupHandler = std::function<void(const std::string& command, const nlohmann::json& args, CommandReply)>;

  explicit CommandRouter(const ShellCapability& capability) : capability_(capability) {}
  void addGroup(std::string group, GroupHandler handler) { groups_[std::move(group)] = std::move(handler); }
  void dispatch(const CommandOrigin& origin, std::string_view messageText, CommandReply reply) const;

 private:
  const ShellCapability& capability_;
  std::map<std::string, GroupHandler, std::less<>> groups_;
};

// The window controls that a back end carries out on its window "main".
class WindowControls {
 public:
  virtual ~WindowControls() = default;
  virtual CommandResult minimize() = 0;
  virtual CommandResult toggleMaximize() = 0;
  virtual CommandResult close() = 0;
  virtual CommandResult startDrag() = 0;
  virtual CommandResult show() = 0;
  virtual CommandResult unminimize() = 0;
  virtual CommandResult focus() = 0;
  virtual bool isResizable() const = 0;
};

CommandRouter::GroupHandler windowCommandHandler(WindowControls& window);

// The URL opener's commands: the scope check, then `launch` for allowed addresses.
CommandRouter::GroupHandler urlOpenerCommandHandler(const ShellCapability& capability,
                                                    std::function<void(const std::string& url, CommandReply)> launch);

}  // namespace helmark
