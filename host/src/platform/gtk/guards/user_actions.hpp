#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "core/page_permission_rule.hpp"
#include "core/user_action_gate.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The agent's real input in the back office, for the rules that need a user
// action before the page may start a download, open the print dialog or
// read the clipboard.
// Two things must meet: an event from the window system on the web view (a
// mouse button press or a key press, not a modifier key alone, not Escape),
// which page script cannot make, and, just after it, the report of the
// host's input world (guards/user-input.js) that the same input reached the
// document of the shell page's own frame, on a trusted origin. Input on the
// shell page itself or in a frame inside the back office (a foreign widget)
// counts for nothing.
class UserActions {
 public:
  // Starts watching `view`; the returned object lives as long as it is held.
  static std::shared_ptr<UserActions> watch(WebKitWebView* view, const std::string& companyDomain);
  // The one watching `view`, while it lives; null if none.
  static std::shared_ptr<UserActions> of(WebKitWebView* view);

  UserActionGate& gate() { return gate_; }
  // Whether the latest press on the view was the back office's.
  const LatestInput& latestInput() const { return latest_; }
  static UserActionGate::Clock::time_point now() { return UserActionGate::Clock::now(); }

 private:
  void pressed(UserActionGate::Clock::time_point at);

  UserActionGate gate_;
  LatestInput latest_;
  // The last press on the view that no report of the back office has claimed.
  std::optional<UserActionGate::Clock::time_point> unclaimedPress_;
  SignalConnection reports_;
};

}  // namespace helmark::gtk
