#include "core/command_check.hpp"

#include <algorithm>

namespace helmark {

CommandName splitCommandName(std::string_view name) {
  auto bar = name.find('|');
  if (bar == std::string_view::npos) return {"", std::string(name)};
  return {std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

std::string notFoundError(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Result<void> checkCommandAccess(const ShellCapability& capability, const CommandOrigin& origin, std::string_view name) {
  auto [group, command] = splitCommandName(name);
  if (group.empty()) return Failure(notFoundError(name));  // the host defines no application commands

  const bool windowMatches = origin.windowLabel == capability.windowPattern;
  const bool contentMatches = origin.localContent || !capability.localContentOnly;
  if (windowMatches && contentMatches) {
    for (const auto& granted : capability.groups) {
      if (granted.group != group) continue;
      if (std::find(granted.commands.begin(), granted.commands.end(), command) != granted.commands.end()) {
        return {};
      }
    }
  }
  return Failure("Command " + std::string(name) + " not allowed by ACL");
}

bool matchesUrlPattern(std::string_view pattern, std::string_view address) {
  // Iterative glob with backtracking to the last "*".
  std::size_t p = 0, a = 0, star = std::string_view::npos, resume = 0;
  while (a < address.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = a;
    } else if (p < pattern.size() && pattern[p] == address[a]) {
      ++p;
      ++a;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      a = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<void> checkUrlOpenerScope(const ShellCapability& capability, std::string_view address) {
  for (const auto& pattern : capability.urlOpenerScope) {
    if (matchesUrlPattern(pattern, address)) return {};
  }
  return Failure("Not allowed to open url " + std::string(address));
}

}  // namespace helmark
