// Stands in for the runtime's controller.
#include "webview2_standin/controller.hpp"

#include <utility>

#include "webview2_standin/event_args.hpp"
#include "webview2_standin/web_view.hpp"

namespace helmark::win32::standin {

// Plays a WebView2 controller for tests: it records what the glue sets and calls handlers when its
// raise methods are used. The interface methods other than Close first ask usable() and pass on
// its refusal, so a refused call leaves the state, counters and out parameters untouched. Accepted
// setters write to state_, which the getters read back. Close marks the controller closed, closes
// the web view and drops the handlers; from then on other interface calls are refused and raises
// do nothing. The web view passed in must not be null, because closing goes through it.
StandInController::StandInController(HWND parentWindow, ComPtr<StandInWebView> webView) : webView_(std::move(webView)) {
  state_.parentWindow = parentWindow;
}

// Covers a controller released without Close. The handlers need no clearing here, as their lists
// go with the object.
StandInController::~StandInController() {
  if (!closed_) webView_->close();
}

// The thread is checked first, so a call from another thread gets kWrongThread even when the
// controller is closed.
HRESULT StandInController::usable() const {
  if (!onOwnerThread()) return kWrongThread;
  if (closed_) return kClosed;
  return S_OK;
}

// A new handler list must be cleared here too, or a handler holding this controller could keep it
// alive after Close.
void StandInController::releaseHandlers() {
  zoomFactorChanged_.clear();
  moveFocusRequested_.clear();
  gotFocus_.clear();
  lostFocus_.clear();
  acceleratorKeyPressed_.clear();
  rasterizationScaleChanged_.clear();
}

// The answer is read from the arguments after the handlers have run. A closed controller answers
// false without building any arguments.
bool StandInController::raiseAcceleratorKeyPressed(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, INT lParam) {
  if (closed_) return false;
  // A handler may close the controller or release the last outside reference; this one keeps the
  // object and the list being raised alive until the end.
  ComPtr<StandInController> keep(this);
  auto arguments = make<StandInAcceleratorKeyPressedArgs>(kind, virtualKey, lParam);
  acceleratorKeyPressed_.raise(static_cast<ICoreWebView2Controller*>(this), arguments.Get());
  return arguments->handled();
}

// Handlers get a null pointer as their event arguments, so only the sender can be used. The
// controller does not raise this by itself: MoveFocus just records its reason.
void StandInController::raiseGotFocus() {
  if (closed_) return;
  ComPtr<StandInController> keep(this);
  gotFocus_.raise(static_cast<ICoreWebView2Controller*>(this), static_cast<IUnknown*>(nullptr));
}

void StandInController::raiseLostFocus() {
  if (closed_) return;
  ComPtr<StandInController> keep(this);
  lostFocus_.raise(static_cast<ICoreWebView2Controller*>(this), static_cast<IUnknown*>(nullptr));
}

HRESULT STDMETHODCALLTYPE StandInController::get_IsVisible(BOOL* isVisible) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return copyFlag(state_.isVisible, isVisible);
}

HRESULT STDMETHODCALLTYPE StandInController::put_IsVisible(BOOL isVisible) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  state_.isVisible = isVisible != FALSE;
  // Counts accepted calls, not changes: setting TRUE twice on a new controller adds 2 although it
  // was visible all along.
  ++visibilityChanges_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::get_Bounds(RECT* bounds) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // The thread and closed checks come before this one: a null pointer on a closed controller gives
  // kClosed, not E_POINTER.
  if (!bounds) return E_POINTER;
  *bounds = state_.bounds;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::put_Bounds(RECT bounds) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  state_.bounds = bounds;
  boundsHistory_.push_back(bounds);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::get_ZoomFactor(double* zoomFactor) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  if (!zoomFactor) return E_POINTER;
  *zoomFactor = state_.zoomFactor;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::put_ZoomFactor(double zoomFactor) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // Refused before anything is written: after 1.5, a call with 0 returns E_INVALIDARG and 1.5
  // stays.
  if (zoomFactor <= 0) return E_INVALIDARG;
  state_.zoomFactor = zoomFactor;
  return S_OK;
}

// Registration needs a usable controller and then goes to the handler list for this event. The
// other add_ and remove_ pairs work the same way, each on its own list.
HRESULT STDMETHODCALLTYPE StandInController::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                                   EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return zoomFactorChanged_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInController::remove_ZoomFactorChanged(EventRegistrationToken token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return zoomFactorChanged_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInController::SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // Checked before the bounds are written, so both values are taken or neither. A bad factor
  // leaves the old bounds and adds nothing to the history; a success adds one entry, as put_Bounds
  // does.
  if (zoomFactor <= 0) return E_INVALIDARG;
  state_.bounds = bounds;
  state_.zoomFactor = zoomFactor;
  boundsHistory_.push_back(bounds);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  focusMoves_.push_back(reason);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::add_MoveFocusRequested(
    ICoreWebView2MoveFocusRequestedEventHandler* handler, EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return moveFocusRequested_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInController::remove_MoveFocusRequested(EventRegistrationToken token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return moveFocusRequested_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInController::add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                          EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return gotFocus_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInController::remove_GotFocus(EventRegistrationToken token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return gotFocus_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInController::add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                           EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return lostFocus_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInController::remove_LostFocus(EventRegistrationToken token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return lostFocus_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInController::add_AcceleratorKeyPressed(
    ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return acceleratorKeyPressed_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInController::remove_AcceleratorKeyPressed(EventRegistrationToken token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return acceleratorKeyPressed_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInController::get_ParentWindow(HWND* parentWindow) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  if (!parentWindow) return E_POINTER;
  *parentWindow = state_.parentWindow;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::put_ParentWindow(HWND parentWindow) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // Null is allowed and stored. Any other handle must name an existing window at the time of the
  // call, or the old parent stays.
  if (parentWindow && !IsWindow(parentWindow)) return E_INVALIDARG;
  state_.parentWindow = parentWindow;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::NotifyParentWindowPositionChanged() {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  ++parentPositionNotices_;
  return S_OK;
}

// Closes the web view too and lets go of every handler, the glue's cycles
// through them included. Closing again changes nothing.
HRESULT STDMETHODCALLTYPE StandInController::Close() {
  if (!onOwnerThread()) return kWrongThread;
  // Counted before the closed check, so two calls on the owner thread make 2 while the work is
  // done once. A call on a wrong thread is not counted.
  ++closeCalls_;
  if (closed_) return S_OK;
  // Set before the web view closes, so a Close that comes back in during that step returns above
  // instead of closing twice.
  closed_ = true;
  // Clearing the handlers can release the last outside reference; without this one the controller
  // could be destroyed while its lists are still being cleared.
  ComPtr<StandInController> keep(this);
  webView_->close();
  releaseHandlers();
  return S_OK;
}

// The temporary ComPtr adds a reference and Detach passes it to the caller, who must release it;
// webView_ keeps its own.
HRESULT STDMETHODCALLTYPE StandInController::get_CoreWebView2(ICoreWebView2** coreWebView2) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  if (!coreWebView2) return E_POINTER;
  *coreWebView2 = ComPtr<ICoreWebView2>(webView_.Get()).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  if (!value) return E_POINTER;
  *value = state_.defaultBackgroundColor;
  return S_OK;
}

// The runtime takes only opaque or fully transparent colours.
HRESULT STDMETHODCALLTYPE StandInController::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // An alpha of 128 is refused and the old colour stays; 0 and 255 pass, whatever the other
  // channels hold.
  if (value.A != 0 && value.A != 255) return E_INVALIDARG;
  state_.defaultBackgroundColor = value;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::get_RasterizationScale(double* scale) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  if (!scale) return E_POINTER;
  *scale = state_.rasterizationScale;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::put_RasterizationScale(double scale) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  if (scale <= 0) return E_INVALIDARG;
  state_.rasterizationScale = scale;
  // Tells a scale that was set from the default: after setting 1.0 the value is the same as
  // before, but this flag is true.
  rasterizationScaleSet_ = true;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::get_ShouldDetectMonitorScaleChanges(BOOL* value) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return copyFlag(state_.shouldDetectMonitorScaleChanges, value);
}

HRESULT STDMETHODCALLTYPE StandInController::put_ShouldDetectMonitorScaleChanges(BOOL value) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  state_.shouldDetectMonitorScaleChanges = value != FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::add_RasterizationScaleChanged(
    ICoreWebView2RasterizationScaleChangedEventHandler* handler, EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return rasterizationScaleChanged_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInController::remove_RasterizationScaleChanged(EventRegistrationToken token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return rasterizationScaleChanged_.remove(token);
}

HRESULT STDMETHODCALLTYPE StandInController::get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  if (!boundsMode) return E_POINTER;
  *boundsMode = state_.boundsMode;
  return S_OK;
}

// Stored without a range check, and the bounds already kept are not converted to the new mode.
HRESULT STDMETHODCALLTYPE StandInController::put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  state_.boundsMode = boundsMode;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInController::get_AllowExternalDrop(BOOL* value) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return copyFlag(state_.allowExternalDrop, value);
}

HRESULT STDMETHODCALLTYPE StandInController::put_AllowExternalDrop(BOOL value) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  state_.allowExternalDrop = value != FALSE;
  return S_OK;
}

}  // namespace helmark::win32::standin
