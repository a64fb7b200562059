// Stands in for a download as the runtime reports it.
#include "webview2_standin/download.hpp"

#include <utility>

#include "webview2_standin/environment.hpp"

namespace helmark::win32::standin {

// Models a download from its starting event to its end, driven by a test. DownloadEvent::create
// ties together an operation, the starting arguments that handlers change, and the settlement that
// their deferrals hold back. When the event settles, the handlers' decision is frozen as the
// outcome and passed to the operation, which is either cancelled or given the chosen path. After
// that a test moves the operation on with receive, finish or interrupt, and the glue may call
// Cancel. These four act only while the state is in progress, so the first end reached stays.
StandInDownloadOperation::StandInDownloadOperation(std::wstring uri, std::wstring contentDisposition,
                                                   std::wstring mimeType, std::int64_t totalBytesToReceive,
                                                   std::wstring resultFilePath)
    : uri_(std::move(uri)),
      contentDisposition_(std::move(contentDisposition)),
      mimeType_(std::move(mimeType)),
      totalBytesToReceive_(totalBytesToReceive),
      resultFilePath_(std::move(resultFilePath)) {}

// The argument is the running total, not an increment: receive(400) and then receive(1000) leave
// 1000.
void StandInDownloadOperation::receive(std::int64_t bytesReceived) {
  if (state_ != COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return;
  // Holds the object while the handlers run, since one of them may release the last outside
  // reference.
  ComPtr<StandInDownloadOperation> keep(this);
  bytesReceived_ = bytesReceived;
  bytesReceivedChanged_.raise(static_cast<ICoreWebView2DownloadOperation*>(this), static_cast<IUnknown*>(nullptr));
}

void StandInDownloadOperation::finish() {
  if (state_ != COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return;
  ComPtr<StandInDownloadOperation> keep(this);
  // A known size is reached before completion is announced: with 400 of 1000 received, handlers
  // get the byte change to 1000 first and the state change after it. A negative size means unknown
  // and leaves the count alone.
  if (totalBytesToReceive_ >= 0 && bytesReceived_ != totalBytesToReceive_) receive(totalBytesToReceive_);
  state_ = COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
  raiseStateChanged();
}

void StandInDownloadOperation::interrupt(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
  if (state_ != COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return;
  ComPtr<StandInDownloadOperation> keep(this);
  // State and reason are both stored before the handlers run, so a handler that asks for either
  // gets the new value.
  state_ = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
  interruptReason_ = reason;
  raiseStateChanged();
}

// Raises no StateChanged, unlike interrupt and Cancel; it is called when the starting event
// settles as cancelled.
void StandInDownloadOperation::cancelledAtStart() {
  state_ = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
  interruptReason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED;
}

void StandInDownloadOperation::raiseStateChanged() {
  stateChanged_.raise(static_cast<ICoreWebView2DownloadOperation*>(this), static_cast<IUnknown*>(nullptr));
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::add_BytesReceivedChanged(
    ICoreWebView2BytesReceivedChangedEventHandler* handler, EventRegistrationToken* token) {
  return bytesReceivedChanged_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::remove_BytesReceivedChanged(EventRegistrationToken token) {
  return bytesReceivedChanged_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::add_EstimatedEndTimeChanged(
    ICoreWebView2EstimatedEndTimeChangedEventHandler* handler, EventRegistrationToken* token) {
  return estimatedEndTimeChanged_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::remove_EstimatedEndTimeChanged(EventRegistrationToken token) {
  return estimatedEndTimeChanged_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                                                     EventRegistrationToken* token) {
  return stateChanged_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::remove_StateChanged(EventRegistrationToken token) {
  return stateChanged_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_Uri(LPWSTR* uri) { return copyText(uri_, uri); }

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_ContentDisposition(LPWSTR* contentDisposition) {
  return copyText(contentDisposition_, contentDisposition);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_MimeType(LPWSTR* mimeType) {
  return copyText(mimeType_, mimeType);
}

// -1 when the size is not known, as the runtime answers.
HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_TotalBytesToReceive(INT64* totalBytesToReceive) {
  if (!totalBytesToReceive) return E_POINTER;
  *totalBytesToReceive = totalBytesToReceive_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_BytesReceived(INT64* bytesReceived) {
  if (!bytesReceived) return E_POINTER;
  *bytesReceived = bytesReceived_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_EstimatedEndTime(LPWSTR* estimatedEndTime) {
  return copyText(L"", estimatedEndTime);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_ResultFilePath(LPWSTR* resultFilePath) {
  return copyText(resultFilePath_, resultFilePath);
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) {
  if (!state) return E_POINTER;
  *state = state_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE
StandInDownloadOperation::get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* reason) {
  if (!reason) return E_POINTER;
  *reason = interruptReason_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInDownloadOperation::Cancel() {
  if (!onOwnerThread()) return kWrongThread;
  // Calls on the owner thread are counted even when the download has already ended and nothing
  // else happens.
  ++cancelCalls_;
  if (state_ != COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return S_OK;
  state_ = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
  interruptReason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED;
  // The callback captures this reference, so the object lasts until the announcement has run, even
  // if the glue lets go right after Cancel. State and reason are already changed when Cancel
  // returns.
  ComPtr<StandInDownloadOperation> keep(this);
  deliverCompletion([keep] { keep->raiseStateChanged(); });
  return S_OK;
}

// An interrupted download cannot be resumed here, whatever the reason.
HRESULT STDMETHODCALLTYPE StandInDownloadOperation::get_CanResume(BOOL* canResume) {
  return copyFlag(false, canResume);
}

// The settlement is shared with the event that owns these arguments, so a deferral taken here
// holds that event back.
StandInDownloadStartingArgs::StandInDownloadStartingArgs(ComPtr<StandInDownloadOperation> operation,
                                                         std::wstring resultFilePath,
                                                         std::shared_ptr<Settlement> settlement)
    : operation_(std::move(operation)),
      resultFilePath_(std::move(resultFilePath)),
      settlement_(std::move(settlement)) {}

HRESULT STDMETHODCALLTYPE
StandInDownloadStartingArgs::get_DownloadOperation(ICoreWebView2DownloadOperation** operation) {
  if (!operation) return E_POINTER;
  *operation = ComPtr<StandInDownloadOperation>(operation_).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInDownloadStartingArgs::get_Cancel(BOOL* cancel) { return copyFlag(cancel_, cancel); }

// Only notes the wish. The operation is cancelled when the event settles, so a call with FALSE
// before then takes it back.
HRESULT STDMETHODCALLTYPE StandInDownloadStartingArgs::put_Cancel(BOOL cancel) {
  cancel_ = cancel != FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInDownloadStartingArgs::get_ResultFilePath(LPWSTR* resultFilePath) {
  return copyText(resultFilePath_, resultFilePath);
}

// Changes the path in the arguments only; the operation keeps the suggested one until the event
// settles without a cancel.
HRESULT STDMETHODCALLTYPE StandInDownloadStartingArgs::put_ResultFilePath(LPCWSTR resultFilePath) {
  resultFilePath_ = textOf(resultFilePath);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInDownloadStartingArgs::get_Handled(BOOL* handled) {
  return copyFlag(handled_, handled);
}

HRESULT STDMETHODCALLTYPE StandInDownloadStartingArgs::put_Handled(BOOL handled) {
  handled_ = handled != FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInDownloadStartingArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return settlement_->takeDeferral(deferral);
}

std::shared_ptr<DownloadEvent> DownloadEvent::create(std::wstring uri, std::wstring suggestedResultFilePath,
                                                     std::wstring mimeType, std::wstring contentDisposition,
                                                     std::int64_t totalBytesToReceive) {
  std::shared_ptr<DownloadEvent> event(new DownloadEvent());
  // Needs the shared_ptr made above, because it takes a weak pointer to the event.
  event->armSettlement();
  // The operation copies the suggested path here and the arguments take it by move below, so this
  // order must stay.
  auto operation = make<StandInDownloadOperation>(std::move(uri), std::move(contentDisposition), std::move(mimeType),
                                                  totalBytesToReceive, suggestedResultFilePath);
  event->arguments_ =
      make<StandInDownloadStartingArgs>(std::move(operation), std::move(suggestedResultFilePath), event->settlement());
  return event;
}

// Before the event settles this shows the arguments as they stand, with false in the first field.
// Afterwards it returns the snapshot, which later changes to the arguments cannot alter.
DownloadOutcome DownloadEvent::outcome() const {
  if (settledOutcome_) return *settledOutcome_;
  return {false, arguments_->cancel(), arguments_->handled(), arguments_->resultFilePath()};
}

void DownloadEvent::onSettled() {
  settledOutcome_ = DownloadOutcome{true, arguments_->cancel(), arguments_->handled(), arguments_->resultFilePath()};
  // A cancelled download ends with the suggested path still in place; otherwise the path left in
  // the arguments becomes the operation's.
  if (settledOutcome_->cancel) {
    operation()->cancelledAtStart();
  } else {
    operation()->setResultFilePath(settledOutcome_->resultFilePath);
  }
}

}  // namespace helmark::win32::standin
