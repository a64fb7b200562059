// Stands in for a download as the runtime reports it: the download operation
// (ICoreWebView2DownloadOperation) and the arguments of DownloadStarting,
// with what the runtime takes from them when the event goes on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "webview2_standin/deferral.hpp"
#include "webview2_standin/event_handlers.hpp"
#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

class StandInDownloadOperation final : public StandInObject<NotImplemented_ICoreWebView2DownloadOperation> {
 public:
  StandInDownloadOperation(std::wstring uri, std::wstring contentDisposition, std::wstring mimeType,
                           std::int64_t totalBytesToReceive, std::wstring resultFilePath);

  // What a test reads back.
  COREWEBVIEW2_DOWNLOAD_STATE state() const { return state_; }
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON interruptReason() const { return interruptReason_; }
  const std::wstring& resultFilePath() const { return resultFilePath_; }
  std::size_t cancelCalls() const { return cancelCalls_; }

  // Drivers: the download moves on as the runtime would report it, raising
  // BytesReceivedChanged and StateChanged to the glue's handlers.
  void receive(std::int64_t bytesReceived);
  void finish();
  void interrupt(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason);

  // The runtime's own changes while the event goes on.
  void setResultFilePath(std::wstring path) { resultFilePath_ = std::move(path); }
  void cancelledAtStart();

  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(ICoreWebView2EstimatedEndTimeChangedEventHandler* handler,
                                                        EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                             EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* contentDisposition) override;
  HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* mimeType) override;
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* totalBytesToReceive) override;
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* bytesReceived) override;
  HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* estimatedEndTime) override;
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) override;
  HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* reason) override;
  // Interrupts the download; StateChanged follows as a completion would.
  HRESULT STDMETHODCALLTYPE Cancel() override;
  HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* canResume) override;

 private:
  void raiseStateChanged();

  std::wstring uri_;
  std::wstring contentDisposition_;
  std::wstring mimeType_;
  std::int64_t totalBytesToReceive_;
  std::int64_t bytesReceived_ = 0;
  std::wstring resultFilePath_;
  COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON interruptReason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
  std::size_t cancelCalls_ = 0;
  EventHandlers<ICoreWebView2BytesReceivedChangedEventHandler> bytesReceivedChanged_;
  EventHandlers<ICoreWebView2EstimatedEndTimeChangedEventHandler> estimatedEndTimeChanged_;
  EventHandlers<ICoreWebView2StateChangedEventHandler> stateChanged_;
};

class StandInDownloadStartingArgs final : public StandInObject<NotImplemented_ICoreWebView2DownloadStartingEventArgs> {
 public:
  StandInDownloadStartingArgs(ComPtr<StandInDownloadOperation> operation, std::wstring resultFilePath,
                              std::shared_ptr<Settlement> settlement);

  bool cancel() const { return cancel_; }
  bool handled() const { return handled_; }
  const std::wstring& resultFilePath() const { return resultFilePath_; }
  StandInDownloadOperation* operation() const { return operation_.Get(); }

  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) override;
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR resultFilePath) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

 private:
  ComPtr<StandInDownloadOperation> operation_;
  std::wstring resultFilePath_;
  std::shared_ptr<Settlement> settlement_;
  bool cancel_ = false;
  bool handled_ = false;
};

// What the runtime does with a download once DownloadStarting goes on: drop
// it when cancelled, save it to resultFilePath otherwise, and show its own
// download dialog unless handled.
struct DownloadOutcome {
  bool settled = false;
  bool cancel = false;
  bool handled = false;
  std::wstring resultFilePath;
};

class DownloadEvent final : public RaisedEvent {
 public:
  static std::shared_ptr<DownloadEvent> create(std::wstring uri, std::wstring suggestedResultFilePath,
                                               std::wstring mimeType, std::wstring contentDisposition,
                                               std::int64_t totalBytesToReceive);

  StandInDownloadStartingArgs* arguments() const { return arguments_.Get(); }
  // The download, to drive on (receive, finish, interrupt) once settled.
  StandInDownloadOperation* operation() const { return arguments_->operation(); }
  // As of now until the event goes on, then as it went on.
  DownloadOutcome outcome() const;
  bool cancel() const { return outcome().cancel; }
  bool handled() const { return outcome().handled; }
  std::wstring resultFilePath() const { return outcome().resultFilePath; }

 private:
  DownloadEvent() = default;
  void onSettled() override;

  ComPtr<StandInDownloadStartingArgs> arguments_;
  std::optional<DownloadOutcome> settledOutcome_;
};

}  // namespace helmark::win32::standin
