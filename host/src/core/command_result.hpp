#pragma once

#include <nlohmann/json.hpp>

#include <functional>

#include "core/result.hpp"

namespace helmark {

// The answer to one host command: a value for the page (null when the command
// answers with nothing: CommandResult(nullptr)), or a Failure with the error text.
using CommandResult = Result<nlohmann::json>;

// Called exactly once per dispatched message, on the UI thread. Before
// dispatch returns for a refused message (malformed, not granted, no such
// command, invalid arguments) and for commands done at once (the window and
// event groups, listening for notification actions); later, from the main
// loop, for those that wait on the system (opening an address, the
// notification server), which the notification service answers with an error
// when it goes away first.
using CommandReply = std::function<void(CommandResult)>;

}  // namespace helmark
