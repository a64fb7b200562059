#pragma once

#include <string>

#include "core/command_result.hpp"

namespace helmark::gtk {

// Hands an address to the user's default handler for its scheme (GIO's
// default-handler lookup; no shell is involved).
void launchDefaultHandler(const std::string& address, CommandReply reply);

}  // namespace helmark::gtk
