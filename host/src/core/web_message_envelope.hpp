#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/command_result.hpp"

namespace helmark {

// Where the page's command bridge cannot be answered call by call (the
// web view's message channel carries single messages), each request carries
// an id, {"id": n, "command": ..., "args": ...}, and its answer comes back as
// {"id": n, "answer": <the bridge's answer>}. Channel messages come back as
// {"channel": c, "message": ...}.

// The id of a request: a whole number from 1 to 2^53 - 1; nothing otherwise.
std::optional<long long> bridgeRequestId(std::string_view messageText);

std::string bridgeAnswerEnvelope(long long id, const CommandResult& result);
std::string bridgeChannelEnvelope(long long channel, const nlohmann::json& message);

}  // namespace helmark
