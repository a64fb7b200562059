#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace helmark {

// Decides whether the back office may start a download or open the print
// dialog, from the agent's real input (a click or key press in the web view).
//
// A user action lets the page start up to kDownloadsPerAction downloads and
// one print request within kActionWindow. Any other download needs the
// agent's confirmation: one prompt at a time (downloads arriving while it is
// open are refused), and after a declined prompt every unrequested download
// is refused until the next user action, so a page cannot keep the agent
// busy with prompts. A print request without an action is ignored.
class UserActionGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kActionWindow{10000};
  static constexpr int kDownloadsPerAction = 3;

  enum class Admission { allowed, ask, refused };

  void noteUserAction(Clock::time_point now);
  Admission admitDownload(Clock::time_point now);
  // A download admitted by admitDownload, judged again once its name is
  // known: a file a desktop runs (isRunnableDownloadName) asks the agent
  // whatever the action, since the engine names no frame for a download and
  // a foreign frame could borrow the back office's click; refused while
  // another prompt is open.
  Admission admitNamedDownload(Admission admitted, std::string_view safeName);
  // The prompt that admitDownload asked for was answered.
  void promptAnswered(bool accepted);
  // The prompt went away unanswered (its download failed meanwhile).
  void promptDropped() { promptOpen_ = false; }
  bool admitPrint(Clock::time_point now);
  // Whether the agent is told of a download refused as too large: within the
  // budget of a recent action (taking one download of it), else once until
  // the next action, so a page cannot flood the agent with such notices.
  bool admitTooLargeNotice(Clock::time_point now);

 private:
  bool actionIsRecent(Clock::time_point now) const;

  std::optional<Clock::time_point> lastAction_;
  int downloadsLeft_ = 0;
  bool printLeft_ = false;
  bool promptOpen_ = false;
  bool declined_ = false;
  bool toldTooLarge_ = false;
};

}  // namespace helmark
