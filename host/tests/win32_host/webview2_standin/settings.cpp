// Stands in for the web view's settings (ICoreWebView2Settings up to 9).
#include "webview2_standin/settings.hpp"

#include <utility>

namespace helmark::win32::standin {

// Only the user agent is set here; the other settings keep the initial values SettingsValues gives
// them. Writing values_ directly leaves changes_ alone, so the starting user agent does not count
// as a change.
StandInSettings::StandInSettings(std::wstring userAgent) { values_.userAgent = std::move(userAgent); }

// Shared by all the boolean getters, which pass a pointer to the member they want. The thread is
// checked before the pointer, so a null pointer on the wrong thread gives kWrongThread and not
// E_POINTER.
HRESULT StandInSettings::read(bool SettingsValues::*field, BOOL* value) const {
  if (!onOwnerThread()) return kWrongThread;
  if (!value) return E_POINTER;
  *value = values_.*field ? TRUE : FALSE;
  return S_OK;
}

// Counterpart of read for the boolean setters. A call from the wrong thread returns before
// anything is stored or counted.
HRESULT StandInSettings::write(bool SettingsValues::*field, BOOL value) {
  if (!onOwnerThread()) return kWrongThread;
  // Any nonzero BOOL counts as true: 5 is stored as true and read back as TRUE, which is 1.
  values_.*field = value != FALSE;
  // Counts accepted writes, not differences: putting true over true still adds one.
  ++changes_;
  return S_OK;
}

// Getter and setter of a pair must name the same member. All these members are bool, so the
// compiler would accept a mismatch, and a value put would then not come back.
HRESULT STDMETHODCALLTYPE StandInSettings::get_IsScriptEnabled(BOOL* value) {
  return read(&SettingsValues::isScriptEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsScriptEnabled(BOOL value) {
  return write(&SettingsValues::isScriptEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsWebMessageEnabled(BOOL* value) {
  return read(&SettingsValues::isWebMessageEnabled, value);
}
// Stores the flag and nothing more; code that delivers messages has to look at the setting itself.
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsWebMessageEnabled(BOOL value) {
  return write(&SettingsValues::isWebMessageEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_AreDefaultScriptDialogsEnabled(BOOL* value) {
  return read(&SettingsValues::areDefaultScriptDialogsEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_AreDefaultScriptDialogsEnabled(BOOL value) {
  return write(&SettingsValues::areDefaultScriptDialogsEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsStatusBarEnabled(BOOL* value) {
  return read(&SettingsValues::isStatusBarEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsStatusBarEnabled(BOOL value) {
  return write(&SettingsValues::isStatusBarEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_AreDevToolsEnabled(BOOL* value) {
  return read(&SettingsValues::areDevToolsEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_AreDevToolsEnabled(BOOL value) {
  return write(&SettingsValues::areDevToolsEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_AreDefaultContextMenusEnabled(BOOL* value) {
  return read(&SettingsValues::areDefaultContextMenusEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_AreDefaultContextMenusEnabled(BOOL value) {
  return write(&SettingsValues::areDefaultContextMenusEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_AreHostObjectsAllowed(BOOL* value) {
  return read(&SettingsValues::areHostObjectsAllowed, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_AreHostObjectsAllowed(BOOL value) {
  return write(&SettingsValues::areHostObjectsAllowed, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsZoomControlEnabled(BOOL* value) {
  return read(&SettingsValues::isZoomControlEnabled, value);
}
// Independent of the pinch zoom setting further down: each has its own member, and writing one
// leaves the other as it was.
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsZoomControlEnabled(BOOL value) {
  return write(&SettingsValues::isZoomControlEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsBuiltInErrorPageEnabled(BOOL* value) {
  return read(&SettingsValues::isBuiltInErrorPageEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsBuiltInErrorPageEnabled(BOOL value) {
  return write(&SettingsValues::isBuiltInErrorPageEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_AreBrowserAcceleratorKeysEnabled(BOOL* value) {
  return read(&SettingsValues::areBrowserAcceleratorKeysEnabled, value);
}
// Changes the stored flag only; raising or holding back key events is not done here.
HRESULT STDMETHODCALLTYPE StandInSettings::put_AreBrowserAcceleratorKeysEnabled(BOOL value) {
  return write(&SettingsValues::areBrowserAcceleratorKeysEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsPasswordAutosaveEnabled(BOOL* value) {
  return read(&SettingsValues::isPasswordAutosaveEnabled, value);
}
// Separate from general autofill, so a host that wants both off has to put both.
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsPasswordAutosaveEnabled(BOOL value) {
  return write(&SettingsValues::isPasswordAutosaveEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsGeneralAutofillEnabled(BOOL* value) {
  return read(&SettingsValues::isGeneralAutofillEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsGeneralAutofillEnabled(BOOL value) {
  return write(&SettingsValues::isGeneralAutofillEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsPinchZoomEnabled(BOOL* value) {
  return read(&SettingsValues::isPinchZoomEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsPinchZoomEnabled(BOOL value) {
  return write(&SettingsValues::isPinchZoomEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsSwipeNavigationEnabled(BOOL* value) {
  return read(&SettingsValues::isSwipeNavigationEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsSwipeNavigationEnabled(BOOL value) {
  return write(&SettingsValues::isSwipeNavigationEnabled, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsReputationCheckingRequired(BOOL* value) {
  return read(&SettingsValues::isReputationCheckingRequired, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsReputationCheckingRequired(BOOL value) {
  return write(&SettingsValues::isReputationCheckingRequired, value);
}

HRESULT STDMETHODCALLTYPE StandInSettings::get_IsNonClientRegionSupportEnabled(BOOL* value) {
  return read(&SettingsValues::isNonClientRegionSupportEnabled, value);
}
HRESULT STDMETHODCALLTYPE StandInSettings::put_IsNonClientRegionSupportEnabled(BOOL value) {
  return write(&SettingsValues::isNonClientRegionSupportEnabled, value);
}

// Does its own thread check, as read serves only bool members. The pointer goes to copyText
// unchecked, so the result for null is decided there.
HRESULT STDMETHODCALLTYPE StandInSettings::get_UserAgent(LPWSTR* value) {
  if (!onOwnerThread()) return kWrongThread;
  return copyText(values_.userAgent, value);
}

// Replaces the whole string, including the one given to the constructor, and unlike the
// constructor counts as a change.
HRESULT STDMETHODCALLTYPE StandInSettings::put_UserAgent(LPCWSTR value) {
  if (!onOwnerThread()) return kWrongThread;
  values_.userAgent = textOf(value);
  ++changes_;
  return S_OK;
}

// Returns the flags exactly as last put, with no conversion such as read does for BOOL.
HRESULT STDMETHODCALLTYPE StandInSettings::get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) {
  if (!onOwnerThread()) return kWrongThread;
  if (!value) return E_POINTER;
  *value = values_.hiddenPdfToolbarItems;
  return S_OK;
}

// Replaces the whole set of flags and does not add to it: putting SAVE and then PRINT leaves only
// PRINT hidden. To hide both, the caller combines them in one value.
HRESULT STDMETHODCALLTYPE StandInSettings::put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) {
  if (!onOwnerThread()) return kWrongThread;
  values_.hiddenPdfToolbarItems = value;
  // Shares one counter with the boolean settings and the user agent, so the total tells that
  // something was put but not which setting.
  ++changes_;
  return S_OK;
}

}  // namespace helmark::win32::standin
