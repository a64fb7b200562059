// Stands in for the runtime's controller (ICoreWebView2Controller up to
// ICoreWebView2Controller4): it keeps what the glue sets on the hosted web
// view's placement, and closes the web view as the runtime does.
#pragma once

#include <windows.h>

#include <vector>

#include "webview2_standin/event_handlers.hpp"
#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

// Declares a controller that tests can look into while the glue drives it through the WebView2
// interface. The put_ methods fill one ControllerState, and counters and histories beside it keep
// what a final value cannot show, such as repeated calls. The const accessors skip the thread and
// closed checks of the interface methods, so a test can still read everything after Close. Events
// go the other way: the glue registers handlers and a test fires them through the raise methods.
// StandInWebView is only declared here; the constructor and destructor are defined in the source
// file, where its full type is known.
class StandInWebView;

// The controller's properties, from the runtime's defaults on.
struct ControllerState {
  // Null until the constructor stores its argument; put_ParentWindow may set it back to null.
  HWND parentWindow = nullptr;
  bool isVisible = true;
  RECT bounds{};
  // Both setters refuse 0 and below.
  double zoomFactor = 1.0;
  double rasterizationScale = 1.0;
  bool shouldDetectMonitorScaleChanges = true;
  // Does not affect how bounds are kept: they are stored as passed in, whichever mode is set.
  COREWEBVIEW2_BOUNDS_MODE boundsMode = COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS;
  // The fields run A, R, G, B, so this is opaque white.
  COREWEBVIEW2_COLOR defaultBackgroundColor{255, 255, 255, 255};
  bool allowExternalDrop = true;
};

// No lock guards the members. Interface methods are refused off the owner thread; the accessors
// and raise methods do not check, so they belong on that thread too.
class StandInController final : public StandInObject<NotImplemented_ICoreWebView2Controller4>,
                                public Tracked<StandInController> {
 public:
  // Takes over the reference held by webView, which must not be null.
  StandInController(HWND parentWindow, ComPtr<StandInWebView> webView);
  // The runtime closes a controller whose last reference goes.
  ~StandInController() override;

  // What a test reads back.
  StandInWebView* webView() const { return webView_.Get(); }
  // A live reference, not a copy: it shows later changes and must not outlive the controller.
  const ControllerState& state() const { return state_; }
  // Every put_Bounds and SetBoundsAndZoomFactor, in order.
  const std::vector<RECT>& boundsHistory() const { return boundsHistory_; }
  // Starts at 0 although the controller starts visible.
  std::size_t visibilityChanges() const { return visibilityChanges_; }
  bool rasterizationScaleSet() const { return rasterizationScaleSet_; }
  std::size_t parentPositionNotices() const { return parentPositionNotices_; }
  // One entry for each accepted MoveFocus, in call order, repeats included.
  const std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON>& focusMoves() const { return focusMoves_; }
  bool closed() const { return closed_; }
  // Includes repeated Close calls. The close done by the destructor is not counted, so 0 means
  // that Close was not called on the owner thread.
  std::size_t closeCalls() const { return closeCalls_; }

  // Drivers: a key the web view saw before the page, raised to the glue's
  // AcceleratorKeyPressed handlers; whether a handler marked it handled.
  bool raiseAcceleratorKeyPressed(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, INT lParam = 0);
  void raiseGotFocus();
  void raiseLostFocus();

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                  EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                         EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                      EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  // The one interface method that still answers S_OK on a closed controller.
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override;
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) override;
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) override;
  HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* handler,
                                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) override;
  HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) override;
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override;

 private:
  // S_OK when a call may go on: on the owner thread, not closed.
  HRESULT usable() const;
  // The caller must hold a reference to this object, as a handler may own the last one.
  void releaseHandlers();

  // Kept after Close, which closes the web view without letting go of it, so webView() still
  // answers.
  ComPtr<StandInWebView> webView_;
  ControllerState state_;
  std::vector<RECT> boundsHistory_;
  std::size_t visibilityChanges_ = 0;
  bool rasterizationScaleSet_ = false;
  std::size_t parentPositionNotices_ = 0;
  std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON> focusMoves_;
  // Goes from false to true in Close and never back.
  bool closed_ = false;
  std::size_t closeCalls_ = 0;
  // This list and those below hold what the glue registered. A handler may refer back to this
  // controller, which is why Close must empty them.
  EventHandlers<ICoreWebView2ZoomFactorChangedEventHandler> zoomFactorChanged_;
  EventHandlers<ICoreWebView2MoveFocusRequestedEventHandler> moveFocusRequested_;
  EventHandlers<ICoreWebView2FocusChangedEventHandler> gotFocus_;
  EventHandlers<ICoreWebView2FocusChangedEventHandler> lostFocus_;
  EventHandlers<ICoreWebView2AcceleratorKeyPressedEventHandler> acceleratorKeyPressed_;
  EventHandlers<ICoreWebView2RasterizationScaleChangedEventHandler> rasterizationScaleChanged_;
};

}  // namespace helmark::win32::standin
