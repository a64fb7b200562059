#pragma once

#include <span>
#include <string_view>

namespace helmark {

// One command group of the grant and the commands granted in it.
struct GrantedGroup {
  std::string_view group;
  std::span<const std::string_view> commands;
};

// The one grant of host commands: to the window "main", for content of the
// private origin only.
struct ShellCapability {
  std::string_view windowPattern;
  bool localContentOnly;
  std::span<const GrantedGroup> groups;
  std::span<const std::string_view> urlOpenerScope;  // allowed address patterns, "*" = any run
};

const ShellCapability& shellCapability();

}  // namespace helmark
