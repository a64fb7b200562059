#include "core/user_action_gate.hpp"

#include "core/download_names.hpp"

namespace helmark {

void UserActionGate::noteUserAction(Clock::time_point now) {
  lastAction_ = now;
  downloadsLeft_ = kDownloadsPerAction;
  printLeft_ = true;
  declined_ = false;
  toldTooLarge_ = false;
}

bool UserActionGate::actionIsRecent(Clock::time_point now) const {
  return lastAction_ && now >= *lastAction_ && now - *lastAction_ <= kActionWindow;
}

UserActionGate::Admission UserActionGate::admitDownload(Clock::time_point now) {
  if (actionIsRecent(now) && downloadsLeft_ > 0) {
    --downloadsLeft_;
    return Admission::allowed;
  }
  if (promptOpen_ || declined_) return Admission::refused;
  promptOpen_ = true;
  return Admission::ask;
}

UserActionGate::Admission UserActionGate::admitNamedDownload(Admission admitted, std::string_view safeName) {
  if (admitted != Admission::allowed || !isRunnableDownloadName(safeName)) return admitted;
  if (promptOpen_) return Admission::refused;
  promptOpen_ = true;
  return Admission::ask;
}

void UserActionGate::promptAnswered(bool accepted) {
  promptOpen_ = false;
  if (!accepted) declined_ = true;
}

bool UserActionGate::admitPrint(Clock::time_point now) {
  if (!actionIsRecent(now) || !printLeft_) return false;
  printLeft_ = false;
  return true;
}

bool UserActionGate::admitTooLargeNotice(Clock::time_point now) {
  if (actionIsRecent(now) && downloadsLeft_ > 0) {
    --downloadsLeft_;
    return true;
  }
  if (promptOpen_ || declined_ || toldTooLarge_) return false;
  toldTooLarge_ = true;
  return true;
}

}  // namespace helmark
