#pragma once

#include <string>

#include "core/command_result.hpp"

namespace helmark::gtk {

// Hands an address to the user's default handler for its scheme (GIO's
// default-handler lookup; no shell is involved).
void launchDefaultHandler(const std::string& address, CommandReply reply);
// The same for a notification click: the program started gets the click's
// activation token, so it may come forward.
void launchDefaultHandlerFor(const std::string& address, const std::string& activationToken, CommandReply reply);

}  // namespace helmark::gtk
