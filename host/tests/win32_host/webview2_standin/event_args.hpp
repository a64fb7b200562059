// Stands in for the arguments of the web view's and the controller's events
// (web messages, new windows, permissions, process failures, navigations,
// accelerator keys), and for what the runtime takes from them when the event
// goes on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "webview2_standin/deferral.hpp"
#include "webview2_standin/http_headers.hpp"
#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

// The text as JSON.stringify writes a string.
std::wstring jsonQuoted(const std::wstring& text);

// Carries one posted message in two forms: its JSON text and, for a posted string only, the plain
// text. A page that posts the string hi would have "hi" with its quotes as JSON and hi without
// them as the string.
class StandInWebMessageReceivedArgs final
    : public StandInObject<NotImplemented_ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // `asString`: the message a page posted as a string; none when it posted
  // another JSON value, which TryGetWebMessageAsString refuses.
  StandInWebMessageReceivedArgs(std::wstring source, std::wstring json, std::optional<std::wstring> asString);

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override;

 private:
  std::wstring source_;
  std::wstring json_;
  // Absent is not the same as empty: a page that posts an empty string has a value here with no
  // characters in it. Test for presence, not for length.
  std::optional<std::wstring> asString_;
};

// Records what a handler decides about a popup without acting on it. Handlers write through
// put_Handled and put_NewWindow; the test side reads the result through handled() and newWindow().
class StandInNewWindowRequestedArgs final
    : public StandInObject<NotImplemented_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  StandInNewWindowRequestedArgs(std::wstring uri, bool userInitiated, std::shared_ptr<Settlement> settlement);

  bool handled() const { return handled_; }
  // Borrowed pointer: no reference is added for the caller, so it lasts only as long as these
  // arguments keep the view in newWindow_.
  ICoreWebView2* newWindow() const { return newWindow_.Get(); }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) override;
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

 private:
  std::wstring uri_;
  bool userInitiated_;
  // Shared ownership, because COM reference counts decide how long these arguments live, and a
  // handler may hold them longer than the code that raised the event.
  std::shared_ptr<Settlement> settlement_;
  // Starts false, so a request that no handler touches counts as not handled.
  bool handled_ = false;
  // Owns a reference to the view a handler supplied, so the view outlives the handler's own
  // pointer. Null means that none was set.
  ComPtr<ICoreWebView2> newWindow_;
};

// What the runtime does with a new-window request once it goes on: nothing
// when handled, fill the given web view when one was set, else open a popup.
struct NewWindowOutcome {
  bool settled = false;
  // Takes precedence over newWindowSet: with both true nothing is opened or filled, while handled
  // false and newWindowSet true means the given view is filled.
  bool handled = false;
  bool newWindowSet = false;
};

// Ties the arguments handlers see to the decision the test checks. Until the event goes on, the
// outcome follows the arguments; after that it is a frozen copy.
class NewWindowEvent final : public RaisedEvent {
 public:
  // The only way to make one from outside, since the constructor is private; each event is
  // therefore owned by a shared_ptr from the start.
  static std::shared_ptr<NewWindowEvent> create(std::wstring uri, bool userInitiated);

  StandInNewWindowRequestedArgs* arguments() const { return arguments_.Get(); }
  // As of now until the event goes on, then as it went on.
  NewWindowOutcome outcome() const;

 private:
  NewWindowEvent() = default;
  // Private here, so it is reached through the RaisedEvent base and not by calling it on this
  // class.
  void onSettled() override;

  ComPtr<StandInNewWindowRequestedArgs> arguments_;
  // Empty until the event goes on. It is kept apart from arguments_ because a handler that still
  // holds the arguments can write to them later, and such a write must not alter the recorded
  // outcome.
  std::optional<NewWindowOutcome> settledOutcome_;
};

// Holds two separate answers from a handler, the permission state and the handled flag. Setting
// one does not imply the other, so a test may need to check both.
class StandInPermissionRequestedArgs final
    : public StandInObject<NotImplemented_ICoreWebView2PermissionRequestedEventArgs2> {
 public:
  StandInPermissionRequestedArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind, bool userInitiated,
                                 std::shared_ptr<Settlement> settlement);

  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }
  bool handled() const { return handled_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override;
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;

 private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  bool userInitiated_;
  std::shared_ptr<Settlement> settlement_;
  // DEFAULT doubles as "no handler decided", so it cannot be told apart from a handler that
  // explicitly put DEFAULT.
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  bool handled_ = false;
};

// A permission request raised by a test. With STATE_DEFAULT the runtime
// would ask the user itself.
class PermissionEvent final : public RaisedEvent {
 public:
  static std::shared_ptr<PermissionEvent> create(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind,
                                                 bool userInitiated);

  StandInPermissionRequestedArgs* arguments() const { return arguments_.Get(); }
  // As of now until the event goes on, then as it went on.
  COREWEBVIEW2_PERMISSION_STATE state() const;
  // Goes with state(): after the event goes on, both answers come from the same stored pair and so
  // describe the same moment.
  bool handled() const;

 private:
  PermissionEvent() = default;
  void onSettled() override;

  ComPtr<StandInPermissionRequestedArgs> arguments_;
  // First the permission state, then the handled flag. One optional around the pair means that
  // neither half can be recorded without the other.
  std::optional<std::pair<COREWEBVIEW2_PERMISSION_STATE, bool>> settledState_;
};

// A read-only report: it has no setter and no deferral, so a handler cannot influence anything
// through it.
class StandInProcessFailedArgs final : public StandInObject<NotImplemented_ICoreWebView2ProcessFailedEventArgs2> {
 public:
  StandInProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind, COREWEBVIEW2_PROCESS_FAILED_REASON reason,
                           int exitCode, std::wstring processDescription);

  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override;
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) override;
  HRESULT STDMETHODCALLTYPE get_ExitCode(int* exitCode) override;
  HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* processDescription) override;

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
  COREWEBVIEW2_PROCESS_FAILED_REASON reason_;
  // Signed, as the interface has it, so an NTSTATUS used as exit code looks negative: 0xC0000005
  // reads as -1073741819.
  int exitCode_;
  std::wstring processDescription_;
};

// Offers a handler one decision, whether to cancel. There is no GetDeferral here, so the decision
// cannot be postponed the way it can for new windows and permissions.
class StandInNavigationStartingArgs final
    : public StandInObject<NotImplemented_ICoreWebView2NavigationStartingEventArgs> {
 public:
  StandInNavigationStartingArgs(std::wstring uri, bool userInitiated, bool redirected, std::uint64_t navigationId,
                                HeaderList requestHeaders);

  bool cancelled() const { return cancel_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override;

 private:
  std::wstring uri_;
  bool userInitiated_;
  bool redirected_;
  // The same number has to be given to the completed arguments of this navigation, as it is what
  // lets a handler pair the two events.
  std::uint64_t navigationId_;
  // Kept as a COM object and not as a plain list, since the interface hands out an object, one
  // that also has SetHeader and RemoveHeader.
  ComPtr<StandInRequestHeaders> requestHeaders_;
  bool cancel_ = false;
};

// Success and error status are separate inputs, so whoever raises the event must pass a pair that
// agrees.
class StandInNavigationCompletedArgs final
    : public StandInObject<NotImplemented_ICoreWebView2NavigationCompletedEventArgs> {
 public:
  StandInNavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, std::uint64_t navigationId);

  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) override;

 private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  std::uint64_t navigationId_;
};

// Describes a key message as the controller reports it. The handled flag is the only thing a
// handler can change.
class StandInAcceleratorKeyPressedArgs final
    : public StandInObject<NotImplemented_ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  StandInAcceleratorKeyPressedArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, INT lParam);

  bool handled() const { return handled_; }

  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) override;
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) override;
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT virtualKey_;
  // The message's raw lParam, the only source here for the physical key status. By the Win32
  // layout, 0x001E0001 means repeat count 1 and scan code 0x1E; a key-up sets bit 31 and so makes
  // this value negative.
  INT lParam_;
  bool handled_ = false;
};

}  // namespace helmark::win32::standin
