#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "core/user_action_gate.hpp"

namespace helmark::gtk {

// The agent's real input on the web view, for the rules that need a user
// action before the page may start a download or open the print dialog.
// Only events from the window system count: a mouse button press or a key
// press (not a modifier key alone, not Escape). Events that page script
// makes never reach the widget, so they cannot count.
class UserActions {
 public:
  // Starts watching `view`; the returned object lives as long as it is held.
  static std::shared_ptr<UserActions> watch(WebKitWebView* view);

  UserActionGate& gate() { return gate_; }
  static UserActionGate::Clock::time_point now() { return UserActionGate::Clock::now(); }

 private:
  UserActionGate gate_;
};

}  // namespace helmark::gtk
