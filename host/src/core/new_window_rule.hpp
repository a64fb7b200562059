#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/command_check.hpp"

namespace helmark {

// A new window asked for by page content (window.open, a link with target
// "_blank") is never opened in the host; a web address goes to the user's
// browser instead, under the URL opener's scope. Anything else is dropped.
std::optional<std::string> browserAddressForNewWindow(const ShellCapability& capability, std::string_view address);

}  // namespace helmark
