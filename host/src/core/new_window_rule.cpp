#include "core/new_window_rule.hpp"

namespace helmark {

std::optional<std::string> browserAddressForNewWindow(const ShellCapability& capability, std::string_view address) {
  if (!address.starts_with("http://") && !address.starts_with("https://")) return std::nullopt;
  std::string text(address);
  if (!checkUrlOpenerScope(capability, text)) return std::nullopt;
  return text;
}

}  // namespace helmark
