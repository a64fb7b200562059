#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace helmark {

// The answer to one host command: a result value or an error text.
struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // null when the command answers with nothing
  std::string error;

  static CommandResult success(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
  static CommandResult failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// Called once per command, on the UI thread: inline, before dispatch returns,
// for a refused message and for commands done at once (the window group);
// later, from the main loop, for those that wait on the system (opening an
// address, the notification server).
using CommandReply = std::function<void(CommandResult)>;

}  // namespace helmark
