// Stands in for ICoreWebView2Deferral, and for the runtime's waiting on an
// event's deferrals: an event goes on (its response is read, its permission
// state applied, ...) once every handler has returned and every deferral taken
// during the handlers has been completed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

// How long the test-side waits for a deferred event by default.
inline constexpr DWORD kDefaultWaitMilliseconds = 5000;

// Runs this thread's message loop until `done` answers true or the time is
// up; whether `done` answered true. The glue may complete a deferral from a
// message it posted to itself, as it would under the runtime.
bool pumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds = kDefaultWaitMilliseconds);

// The deferral state of one raised event.
class Settlement : public std::enable_shared_from_this<Settlement> {
 public:
  Settlement() = default;
  Settlement(const Settlement&) = delete;
  Settlement& operator=(const Settlement&) = delete;

  // What the runtime does once the event goes on; called once.
  void setOnSettled(std::function<void()> onSettled);

  // Brackets the calls of the handlers: deferrals may be taken only then.
  void beginHandlers();
  void endHandlers();

  // A new deferral, or the runtime's failure outside the handlers.
  HRESULT takeDeferral(ICoreWebView2Deferral** deferral);

  bool settled() const;
  std::size_t deferralsTaken() const;
  std::size_t deferralsCompleted() const;
  // Deferrals released without Complete: the runtime would wait forever.
  std::size_t deferralsAbandoned() const;
  // Complete called again on a completed deferral.
  std::size_t repeatedCompletions() const;

 private:
  friend class StandInDeferral;
  void completeOne();
  void abandonOne();
  void repeatCompletion();
  // Settles when nothing holds the event back any more.
  void settleIfDone(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::function<void()> onSettled_;
  bool inHandlers_ = false;
  bool handlersReturned_ = false;
  bool settling_ = false;
  bool settled_ = false;
  std::size_t taken_ = 0;
  std::size_t completed_ = 0;
  std::size_t abandoned_ = 0;
  std::size_t repeated_ = 0;
};

class StandInDeferral final : public StandInObject<NotImplemented_ICoreWebView2Deferral> {
 public:
  explicit StandInDeferral(std::shared_ptr<Settlement> settlement);
  ~StandInDeferral() override;

  HRESULT STDMETHODCALLTYPE Complete() override;

 private:
  std::shared_ptr<Settlement> settlement_;
  bool completed_ = false;
};

// What a test holds of an event it raised: whether the event has gone on,
// and its deferrals. Classes for each event add what the runtime read from
// the event's arguments when it went on.
class RaisedEvent : public std::enable_shared_from_this<RaisedEvent> {
 public:
  virtual ~RaisedEvent() = default;
  RaisedEvent(const RaisedEvent&) = delete;
  RaisedEvent& operator=(const RaisedEvent&) = delete;

  // The handlers have returned and every deferral taken is complete.
  bool settled() const { return settlement_->settled(); }
  bool deferralTaken() const { return settlement_->deferralsTaken() > 0; }
  bool deferralPending() const { return settlement_->deferralsCompleted() < settlement_->deferralsTaken(); }
  // A deferral was taken and all taken were completed.
  bool deferralCompleted() const { return deferralTaken() && !deferralPending(); }
  std::size_t deferralsAbandoned() const { return settlement_->deferralsAbandoned(); }
  std::size_t repeatedCompletions() const { return settlement_->repeatedCompletions(); }

  // Pumps this thread's messages until the event settles; whether it did.
  bool waitUntilSettled(DWORD timeoutMilliseconds = kDefaultWaitMilliseconds);

  const std::shared_ptr<Settlement>& settlement() const { return settlement_; }

 protected:
  RaisedEvent() : settlement_(std::make_shared<Settlement>()) {}
  // Connects the settlement to onSettled; called by the owner once the
  // object is held by a shared_ptr, before the handlers are called.
  void armSettlement();
  // Takes the runtime's reading of the arguments as the event goes on.
  virtual void onSettled() {}

 private:
  std::shared_ptr<Settlement> settlement_;
};

}  // namespace helmark::win32::standin
