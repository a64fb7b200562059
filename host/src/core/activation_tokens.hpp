#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <utility>

namespace helmark {

// The activation tokens a notification server hands over with a click
// (ActivationToken, just before ActionInvoked). Each is kept with its
// notification until that is clicked; the click's token is then held for the
// window presentation or launch the click asks for, and for `heldForMs` only:
// the page asks for the window a moment after the click, and a token that
// old is void at the compositor anyway. At most `kept` unclicked tokens are
// kept, the oldest forgotten first. Time is passed in, in milliseconds.
class ActivationTokens {
 public:
  using Millis = std::int64_t;

  ActivationTokens(std::size_t kept, Millis heldForMs) : kept_(kept), heldForMs_(heldForMs) {}

  void received(std::uint32_t serverId, std::string token);
  // The notification is gone without a click.
  void forget(std::uint32_t serverId);
  // The notification was clicked: its token, if it came, is now the held one.
  void clicked(std::uint32_t serverId, Millis now);
  // The held token, once, while it is fresh.
  std::optional<std::string> take(Millis now);

 private:
  std::size_t kept_;
  Millis heldForMs_;
  std::list<std::pair<std::uint32_t, std::string>> waiting_;  // oldest first
  std::optional<std::string> held_;
  Millis heldSince_ = 0;
};

}  // namespace helmark
