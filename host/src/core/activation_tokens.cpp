#include "core/activation_tokens.hpp"

#include <algorithm>

namespace helmark {

void ActivationTokens::received(std::uint32_t serverId, std::string token) {
  forget(serverId);  // a notification has one click, so one token
  if (token.empty() || kept_ == 0) return;
  waiting_.emplace_back(serverId, std::move(token));
  if (waiting_.size() > kept_) waiting_.pop_front();
}

void ActivationTokens::forget(std::uint32_t serverId) {
  waiting_.remove_if([serverId](const auto& entry) { return entry.first == serverId; });
}

void ActivationTokens::clicked(std::uint32_t serverId, Millis now) {
  const auto entry =
      std::find_if(waiting_.begin(), waiting_.end(), [serverId](const auto& e) { return e.first == serverId; });
  if (entry == waiting_.end()) {
    // A click without a token of its own must not lend an older click's.
    held_.reset();
    return;
  }
  held_ = std::move(entry->second);
  heldSince_ = now;
  waiting_.erase(entry);
}

std::optional<std::string> ActivationTokens::take(Millis now) {
  std::optional<std::string> token = std::exchange(held_, std::nullopt);
  if (token && (now < heldSince_ || now - heldSince_ > heldForMs_)) return std::nullopt;
  return token;
}

}  // namespace helmark
