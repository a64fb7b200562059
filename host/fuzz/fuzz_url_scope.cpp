// The URL opener's scope: the pattern match against a plain reference, and
// the scope check on any address.
// Input: a pattern, a zero byte, an address.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/command_check.hpp"
#include "core/shell_capability.hpp"
#include "fuzz_check.hpp"

namespace {

// Dynamic programming over prefixes: obviously right, quadratic, for short inputs only.
bool referenceMatch(std::string_view pattern, std::string_view address) {
  std::vector<std::vector<bool>> match(pattern.size() + 1, std::vector<bool>(address.size() + 1, false));
  match[0][0] = true;
  for (std::size_t p = 1; p <= pattern.size(); ++p) {
    for (std::size_t a = 0; a <= address.size(); ++a) {
      if (pattern[p - 1] == '*') {
        match[p][a] = match[p - 1][a] || (a > 0 && match[p][a - 1]);
      } else {
        match[p][a] = a > 0 && match[p - 1][a - 1] && pattern[p - 1] == address[a - 1];
      }
    }
  }
  return match[pattern.size()][address.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  if (split != std::string_view::npos) {
    const std::string_view pattern = input.substr(0, split);
    const std::string_view address = input.substr(split + 1);
    if (pattern.size() <= 256 && address.size() <= 256) {
      FUZZ_CHECK(helmark::matchesUrlPattern(pattern, address) == referenceMatch(pattern, address));
    }
  }
  const auto scope = helmark::checkUrlOpenerScope(helmark::shellCapability(), input);
  const bool allowed = input.starts_with("mailto:") || input.starts_with("tel:") || input.starts_with("http://") ||
                       input.starts_with("https://");
  FUZZ_CHECK(scope.has_value() == allowed);
  if (!scope) FUZZ_CHECK(scope.error() == "Not allowed to open url " + std::string(input));
  return 0;
}
