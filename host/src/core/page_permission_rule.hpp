#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace helmark {

// What a page asks for besides capture devices (media_permission_rule.hpp).
enum class PagePermission { clipboardRead, other };

// Whether a page's request is granted, without asking the agent. The back
// office is the agent's own tool: its paste buttons read the clipboard when
// the agent pressed them. A foreign frame never reads it, nor does any page
// without the agent's action; everything else is refused.
//   trustedOrigin: the requesting document's origin when the company's trust
//                  rule admits it, else empty.
//   userAction:    the request comes of the agent's input in that document.
bool grantsPagePermission(PagePermission permission, const std::string& trustedOrigin, bool userAction);

// Whether the agent's latest input on the web view went to the back office's
// own document, for an engine that tells a request's user gesture but not
// the frame that made it: a request while a page handles a press counts as
// the back office's only if no press elsewhere (the shell page, a frame
// inside the back office) came after the back office's, and not long ago.
class LatestInput {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kActionWindow{10000};

  // A press on the view, whoever takes it.
  void pressed(Clock::time_point now) { lastPress_ = now; }
  // The back office's document reported the latest press as its own.
  void claimedByBackOffice(Clock::time_point now) { lastClaim_ = now; }
  bool isBackOfficeAction(Clock::time_point now) const;

 private:
  std::optional<Clock::time_point> lastPress_;
  std::optional<Clock::time_point> lastClaim_;
};

}  // namespace helmark
