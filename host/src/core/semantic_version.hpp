#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace helmark {

struct SemanticVersion {
  unsigned long major = 0;
  unsigned long minor = 0;
  unsigned long patch = 0;
  std::string preRelease;
  std::string build;

  // "MAJOR.MINOR.PATCH[-pre][+build]"; numbers without leading zeros.
  static std::optional<SemanticVersion> parse(std::string_view text);
};

}  // namespace helmark
