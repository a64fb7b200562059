#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/shell_capability.hpp"

namespace helmark {

// Who sent a command: the label of its window and whether the sending
// document is content of the private origin.
struct CommandOrigin {
  std::string windowLabel;
  bool localContent = false;
};

struct CommandName {
  std::string group;  // empty: an application command
  std::string command;
};

// "group|command"; a name without "|" has no group.
CommandName splitCommandName(std::string_view name);

// The access check: success when the command may run, otherwise the error
// text to answer with.
Result<void> checkCommandAccess(const ShellCapability& capability, const CommandOrigin& origin, std::string_view name);

std::string notFoundError(std::string_view name);

// Whether `address` matches one of the patterns ("*" stands for any run of
// characters, everything else matches literally).
bool matchesUrlPattern(std::string_view pattern, std::string_view address);
// Success when the URL opener's scope lets it open `address`.
Result<void> checkUrlOpenerScope(const ShellCapability& capability, std::string_view address);

}  // namespace helmark
