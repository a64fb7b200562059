// Stands in for ICoreWebView2Deferral and the runtime's waiting on deferrals.
#include "webview2_standin/deferral.hpp"

#include <algorithm>
#include <utility>

namespace helmark::win32::standin {

// Decides when a raised event goes on, and lets a test wait for that. The caller brackets its
// handler calls with beginHandlers and endHandlers; takeDeferral counts deferrals up in between,
// and Complete counts them off. Whichever comes last, the end of the handlers or the last
// completion, runs the onSettled callback through settleIfDone. One mutex guards the flags and
// counts. The wait pumps messages and sleeps at most 10 ms at a time: with 25 ms left and no
// messages it waits about 10, 10 and 5.
bool pumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      // Asked after each message, so a busy queue cannot hold back the answer.
      if (done()) return true;
    }
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    // Short slices: a deferral completed on another thread posts nothing here.
    const DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10));
    MsgWaitForMultipleObjectsEx(0, nullptr, slice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void Settlement::setOnSettled(std::function<void()> onSettled) {
  std::lock_guard lock(mutex_);
  onSettled_ = std::move(onSettled);
}

void Settlement::beginHandlers() {
  std::lock_guard lock(mutex_);
  inHandlers_ = true;
}

void Settlement::endHandlers() {
  std::unique_lock lock(mutex_);
  inHandlers_ = false;
  handlersReturned_ = true;
  settleIfDone(lock);
}

HRESULT Settlement::takeDeferral(ICoreWebView2Deferral** deferral) {
  if (!deferral) return E_POINTER;
  *deferral = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!inHandlers_) return kClosed;
    ++taken_;
  }
  // The settlement's owner holds it in a shared_ptr; the deferral shares it.
  *deferral = new StandInDeferral(shared_from_this());
  return S_OK;
}

bool Settlement::settled() const {
  std::lock_guard lock(mutex_);
  return settled_;
}
std::size_t Settlement::deferralsTaken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}
std::size_t Settlement::deferralsCompleted() const {
  std::lock_guard lock(mutex_);
  return completed_;
}
std::size_t Settlement::deferralsAbandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}
std::size_t Settlement::repeatedCompletions() const {
  std::lock_guard lock(mutex_);
  return repeated_;
}

void Settlement::completeOne() {
  std::unique_lock lock(mutex_);
  ++completed_;
  settleIfDone(lock);
}

void Settlement::abandonOne() {
  std::lock_guard lock(mutex_);
  ++abandoned_;
}

void Settlement::repeatCompletion() {
  std::lock_guard lock(mutex_);
  ++repeated_;
}

void Settlement::settleIfDone(std::unique_lock<std::mutex>& lock) {
  if (settled_ || settling_ || !handlersReturned_ || completed_ < taken_) return;
  // Keeps a second caller out while the mutex is released below. The callback runs unlocked
  // because it may ask this settlement for its state, and the mutex is not recursive.
  settling_ = true;
  std::function<void()> onSettled = std::move(onSettled_);
  lock.unlock();
  if (onSettled) onSettled();
  lock.lock();
  // Set after the callback, so whoever sees settled() answer true finds the callback's work done.
  settled_ = true;
}

StandInDeferral::StandInDeferral(std::shared_ptr<Settlement> settlement) : settlement_(std::move(settlement)) {}

// An abandoned deferral leaves completed_ below taken_ for good, so its event never settles.
StandInDeferral::~StandInDeferral() {
  if (!completed_) settlement_->abandonOne();
}

HRESULT STDMETHODCALLTYPE StandInDeferral::Complete() {
  if (!onOwnerThread()) return kWrongThread;
  // Counted apart: with two deferrals taken, completing one twice must not pass for both being
  // complete.
  if (completed_) {
    settlement_->repeatCompletion();
    return S_OK;
  }
  completed_ = true;
  settlement_->completeOne();
  return S_OK;
}

bool RaisedEvent::waitUntilSettled(DWORD timeoutMilliseconds) {
  return pumpMessagesUntil([this] { return settled(); }, timeoutMilliseconds);
}

void RaisedEvent::armSettlement() {
  // Weak, because the event owns the settlement and the settlement keeps this callback; a
  // shared_ptr would form a cycle.
  std::weak_ptr<RaisedEvent> self = weak_from_this();
  settlement_->setOnSettled([self] {
    if (const std::shared_ptr<RaisedEvent> event = self.lock()) event->onSettled();
  });
}

}  // namespace helmark::win32::standin
