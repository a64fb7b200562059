// Stands in for the arguments of the web view's and the controller's events.
#include "webview2_standin/event_args.hpp"

#include <cwchar>
#include <utility>

namespace helmark::win32::standin {
namespace {

// Carries an event's data to its handlers and takes back what they set. Text goes out through
// copyText and flags through copyFlag; other values are written after a null check that answers
// E_POINTER. The new-window and permission arguments share a Settlement with the event that
// created them: while the event is open its result is read live from the arguments, then onSettled
// stores a copy that later writes no longer change. jsonQuoted stands apart and turns text into a
// JSON string literal.
void appendJsonEscape(std::wstring& into, unsigned code) {
  wchar_t escape[8];
  std::swprintf(escape, 8, L"\\u%04x", code);
  into += escape;
}

// UTF-16 writes a character above U+FFFF as a high unit followed by a low one; either without its
// partner stands for no character.
bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Quotes, backslashes, control characters below 0x20 and lone surrogates are escaped; the rest,
// non-ASCII included, is copied as it is. Empty text gives just the two quotes.
std::wstring jsonQuoted(const std::wstring& text) {
  std::wstring json = L"\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    switch (c) {
      case L'"':
        json += L"\\\"";
        break;
      case L'\\':
        json += L"\\\\";
        break;
      case L'\b':
        json += L"\\b";
        break;
      case L'\f':
        json += L"\\f";
        break;
      case L'\n':
        json += L"\\n";
        break;
      case L'\r':
        json += L"\\r";
        break;
      case L'\t':
        json += L"\\t";
        break;
      default:
        if (c < 0x20) {
          appendJsonEscape(json, c);
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
          // A full pair is copied whole, as D83D DE00 for U+1F600. Stepping i past the low half
          // matters: the next pass would otherwise take it for a lone surrogate and escape it.
          json += c;
          json += text[++i];
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
          // A lone surrogate, escaped as JSON.stringify does.
          appendJsonEscape(json, c);
        } else {
          json += c;
        }
    }
  }
  json += L'"';
  return json;
}

StandInWebMessageReceivedArgs::StandInWebMessageReceivedArgs(std::wstring source, std::wstring json,
                                                             std::optional<std::wstring> asString)
    : source_(std::move(source)), json_(std::move(json)), asString_(std::move(asString)) {}

HRESULT STDMETHODCALLTYPE StandInWebMessageReceivedArgs::get_Source(LPWSTR* value) { return copyText(source_, value); }

HRESULT STDMETHODCALLTYPE StandInWebMessageReceivedArgs::get_WebMessageAsJson(LPWSTR* value) {
  return copyText(json_, value);
}

HRESULT STDMETHODCALLTYPE StandInWebMessageReceivedArgs::TryGetWebMessageAsString(LPWSTR* value) {
  if (!value) return E_POINTER;
  // Without a string form the output is nulled before failing, so the caller is not left with a
  // stale pointer. A present but empty string passes this test and is copied.
  if (!asString_) {
    *value = nullptr;
    return E_INVALIDARG;
  }
  return copyText(*asString_, value);
}

StandInNewWindowRequestedArgs::StandInNewWindowRequestedArgs(std::wstring uri, bool userInitiated,
                                                             std::shared_ptr<Settlement> settlement)
    : uri_(std::move(uri)), userInitiated_(userInitiated), settlement_(std::move(settlement)) {}

HRESULT STDMETHODCALLTYPE StandInNewWindowRequestedArgs::get_Uri(LPWSTR* uri) { return copyText(uri_, uri); }

HRESULT STDMETHODCALLTYPE StandInNewWindowRequestedArgs::put_NewWindow(ICoreWebView2* newWindow) {
  newWindow_ = newWindow;
  return S_OK;
}

// The caller gets a reference of its own: the temporary ComPtr adds one and Detach gives it away,
// leaving newWindow_ as it was. With no window set the result is null and S_OK.
HRESULT STDMETHODCALLTYPE StandInNewWindowRequestedArgs::get_NewWindow(ICoreWebView2** newWindow) {
  if (!newWindow) return E_POINTER;
  *newWindow = ComPtr<ICoreWebView2>(newWindow_).Detach();
  return S_OK;
}

// BOOL is an integer, so the comparison turns each nonzero value, 2 or -1 as much as TRUE, into
// true.
HRESULT STDMETHODCALLTYPE StandInNewWindowRequestedArgs::put_Handled(BOOL handled) {
  handled_ = handled != FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInNewWindowRequestedArgs::get_Handled(BOOL* handled) {
  return copyFlag(handled_, handled);
}

HRESULT STDMETHODCALLTYPE StandInNewWindowRequestedArgs::get_IsUserInitiated(BOOL* isUserInitiated) {
  return copyFlag(userInitiated_, isUserInitiated);
}

HRESULT STDMETHODCALLTYPE StandInNewWindowRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return settlement_->takeDeferral(deferral);
}

std::shared_ptr<NewWindowEvent> NewWindowEvent::create(std::wstring uri, bool userInitiated) {
  std::shared_ptr<NewWindowEvent> event(new NewWindowEvent());
  // Arming comes first because the arguments are given the settlement when they are built, and
  // their GetDeferral depends on it.
  event->armSettlement();
  event->arguments_ = make<StandInNewWindowRequestedArgs>(std::move(uri), userInitiated, event->settlement());
  return event;
}

// Until onSettled has run, each call reads the arguments afresh and reports false as the first
// member. Afterwards the stored copy is returned: if handled was false at settling, a later
// put_Handled(TRUE) does not show here.
NewWindowOutcome NewWindowEvent::outcome() const {
  if (settledOutcome_) return *settledOutcome_;
  return {false, arguments_->handled(), arguments_->newWindow() != nullptr};
}

// The new window is reduced to whether one was set, so the stored outcome holds no reference to
// it.
void NewWindowEvent::onSettled() {
  settledOutcome_ = NewWindowOutcome{true, arguments_->handled(), arguments_->newWindow() != nullptr};
}

StandInPermissionRequestedArgs::StandInPermissionRequestedArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind,
                                                               bool userInitiated,
                                                               std::shared_ptr<Settlement> settlement)
    : uri_(std::move(uri)), kind_(kind), userInitiated_(userInitiated), settlement_(std::move(settlement)) {}

HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::get_Uri(LPWSTR* uri) { return copyText(uri_, uri); }

HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) {
  if (!kind) return E_POINTER;
  *kind = kind_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::get_IsUserInitiated(BOOL* isUserInitiated) {
  return copyFlag(userInitiated_, isUserInitiated);
}

HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::get_State(COREWEBVIEW2_PERMISSION_STATE* state) {
  if (!state) return E_POINTER;
  *state = state_;
  return S_OK;
}

// The state is stored as given and a later call replaces an earlier one; what counts for the event
// is the value standing when it settles.
HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::put_State(COREWEBVIEW2_PERMISSION_STATE state) {
  state_ = state;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return settlement_->takeDeferral(deferral);
}

HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::get_Handled(BOOL* value) { return copyFlag(handled_, value); }

HRESULT STDMETHODCALLTYPE StandInPermissionRequestedArgs::put_Handled(BOOL value) {
  handled_ = value != FALSE;
  return S_OK;
}

std::shared_ptr<PermissionEvent> PermissionEvent::create(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind,
                                                         bool userInitiated) {
  std::shared_ptr<PermissionEvent> event(new PermissionEvent());
  event->armSettlement();
  event->arguments_ = make<StandInPermissionRequestedArgs>(std::move(uri), kind, userInitiated, event->settlement());
  return event;
}

// Live from the arguments until settled, then from the pair taken by onSettled. The first member
// is the state and the second the handled flag, so both readers and onSettled must keep that
// order.
COREWEBVIEW2_PERMISSION_STATE PermissionEvent::state() const {
  return settledState_ ? settledState_->first : arguments_->state();
}

bool PermissionEvent::handled() const { return settledState_ ? settledState_->second : arguments_->handled(); }

// Both values are taken together, so state() and handled() describe the same moment once the event
// has settled.
void PermissionEvent::onSettled() { settledState_.emplace(arguments_->state(), arguments_->handled()); }

// The values are fixed here and the methods below just read them, so a handler can inspect the
// failure but not alter it.
StandInProcessFailedArgs::StandInProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                                                   COREWEBVIEW2_PROCESS_FAILED_REASON reason, int exitCode,
                                                   std::wstring processDescription)
    : kind_(kind), reason_(reason), exitCode_(exitCode), processDescription_(std::move(processDescription)) {}

HRESULT STDMETHODCALLTYPE StandInProcessFailedArgs::get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) {
  if (!value) return E_POINTER;
  *value = kind_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInProcessFailedArgs::get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) {
  if (!reason) return E_POINTER;
  *reason = reason_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInProcessFailedArgs::get_ExitCode(int* exitCode) {
  if (!exitCode) return E_POINTER;
  *exitCode = exitCode_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInProcessFailedArgs::get_ProcessDescription(LPWSTR* processDescription) {
  return copyText(processDescription_, processDescription);
}

StandInNavigationStartingArgs::StandInNavigationStartingArgs(std::wstring uri, bool userInitiated, bool redirected,
                                                             std::uint64_t navigationId, HeaderList requestHeaders)
    : uri_(std::move(uri)),
      userInitiated_(userInitiated),
      redirected_(redirected),
      navigationId_(navigationId),
      requestHeaders_(make<StandInRequestHeaders>(std::move(requestHeaders))) {}

HRESULT STDMETHODCALLTYPE StandInNavigationStartingArgs::get_Uri(LPWSTR* uri) { return copyText(uri_, uri); }

HRESULT STDMETHODCALLTYPE StandInNavigationStartingArgs::get_IsUserInitiated(BOOL* isUserInitiated) {
  return copyFlag(userInitiated_, isUserInitiated);
}

HRESULT STDMETHODCALLTYPE StandInNavigationStartingArgs::get_IsRedirected(BOOL* isRedirected) {
  return copyFlag(redirected_, isRedirected);
}

// Each call gives out the one headers object built in the constructor, with a reference added for
// the caller to release. A change made through one pointer is therefore seen through the others.
HRESULT STDMETHODCALLTYPE
StandInNavigationStartingArgs::get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) {
  if (!requestHeaders) return E_POINTER;
  *requestHeaders = ComPtr<StandInRequestHeaders>(requestHeaders_).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInNavigationStartingArgs::get_Cancel(BOOL* cancel) { return copyFlag(cancel_, cancel); }

// Just records the choice; nothing is stopped here, and a later call with FALSE takes it back.
HRESULT STDMETHODCALLTYPE StandInNavigationStartingArgs::put_Cancel(BOOL cancel) {
  cancel_ = cancel != FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInNavigationStartingArgs::get_NavigationId(UINT64* navigationId) {
  if (!navigationId) return E_POINTER;
  *navigationId = navigationId_;
  return S_OK;
}

// Success and status are stored independently and not compared, so the creator has to pass values
// that agree.
StandInNavigationCompletedArgs::StandInNavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                                               std::uint64_t navigationId)
    : success_(success), status_(status), navigationId_(navigationId) {}

HRESULT STDMETHODCALLTYPE StandInNavigationCompletedArgs::get_IsSuccess(BOOL* isSuccess) {
  return copyFlag(success_, isSuccess);
}

HRESULT STDMETHODCALLTYPE StandInNavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) {
  if (!status) return E_POINTER;
  *status = status_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInNavigationCompletedArgs::get_NavigationId(UINT64* navigationId) {
  if (!navigationId) return E_POINTER;
  *navigationId = navigationId_;
  return S_OK;
}

StandInAcceleratorKeyPressedArgs::StandInAcceleratorKeyPressedArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey,
                                                                   INT lParam)
    : kind_(kind), virtualKey_(virtualKey), lParam_(lParam) {}

HRESULT STDMETHODCALLTYPE StandInAcceleratorKeyPressedArgs::get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) {
  if (!kind) return E_POINTER;
  *kind = kind_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInAcceleratorKeyPressedArgs::get_VirtualKey(UINT* virtualKey) {
  if (!virtualKey) return E_POINTER;
  *virtualKey = virtualKey_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInAcceleratorKeyPressedArgs::get_KeyEventLParam(INT* lParam) {
  if (!lParam) return E_POINTER;
  *lParam = lParam_;
  return S_OK;
}

// The fields of the key message's lParam, as the runtime splits them.
HRESULT STDMETHODCALLTYPE
StandInAcceleratorKeyPressedArgs::get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) {
  if (!status) return E_POINTER;
  // A key release sets bit 31, which makes the INT negative; as UINT32 the shifts fill with zeros.
  // For example, 0xC01E0001 gives repeat count 1, scan code 0x1E, not extended, menu key up, key
  // down before, and now released.
  const auto bits = static_cast<UINT32>(lParam_);
  status->RepeatCount = bits & 0xFFFF;
  status->ScanCode = (bits >> 16) & 0xFF;
  status->IsExtendedKey = (bits >> 24) & 1;
  status->IsMenuKeyDown = (bits >> 29) & 1;
  status->WasKeyDown = (bits >> 30) & 1;
  status->IsKeyReleased = (bits >> 31) & 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInAcceleratorKeyPressedArgs::get_Handled(BOOL* handled) {
  return copyFlag(handled_, handled);
}

// The constructor takes no settlement, so there is no frozen copy as with the new-window and
// permission events: the last value written is the one read.
HRESULT STDMETHODCALLTYPE StandInAcceleratorKeyPressedArgs::put_Handled(BOOL handled) {
  handled_ = handled != FALSE;
  return S_OK;
}

}  // namespace helmark::win32::standin
