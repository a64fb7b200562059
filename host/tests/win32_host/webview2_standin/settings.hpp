// Stands in for the web view's settings (ICoreWebView2Settings up to
// ICoreWebView2Settings9), starting from the runtime's defaults and keeping
// what the glue puts.
#pragma once

#include <windows.h>

#include <string>

#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

// The runtime's defaults until the glue changes them.
struct SettingsValues {
  // While this is false, StandInWebView::ExecuteScript still records the script but completes with
  // the JSON text null, without asking for a result.
  bool isScriptEnabled = true;
  // StandInWebView reads this each time a test raises a web message; when it is false, nothing
  // reaches the handlers and the raise returns false.
  bool isWebMessageEnabled = true;
  bool areDefaultScriptDialogsEnabled = true;
  bool isStatusBarEnabled = true;
  bool areDevToolsEnabled = true;
  bool areDefaultContextMenusEnabled = true;
  bool areHostObjectsAllowed = true;
  bool isZoomControlEnabled = true;
  bool isBuiltInErrorPageEnabled = true;
  // Empty in a fresh struct; the web view passes in a user agent built from its environment's
  // version when it makes the settings.
  std::wstring userAgent;
  bool areBrowserAcceleratorKeysEnabled = true;
  // One of the two flags that start out false, with isNonClientRegionSupportEnabled; a test that
  // looks for the effect of a put has to put the opposite of the default.
  bool isPasswordAutosaveEnabled = false;
  bool isGeneralAutofillEnabled = true;
  bool isPinchZoomEnabled = true;
  bool isSwipeNavigationEnabled = true;
  // An enumeration rather than a bool, so the pointer-to-member helpers read() and write() can't
  // take it.
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS hiddenPdfToolbarItems = COREWEBVIEW2_PDF_TOOLBAR_ITEMS_NONE;
  bool isReputationCheckingRequired = true;
  bool isNonClientRegionSupportEnabled = false;
};

// Implements the newest interface of the chain, so QueryInterface from StandInObject can answer
// for the older ones with the same address. The web view keeps one such object and hands it out on
// each get_Settings, so a put made through one pointer shows through the others.
class StandInSettings final : public StandInObject<NotImplemented_ICoreWebView2Settings9> {
 public:
  explicit StandInSettings(std::wstring userAgent);

  // What a test reads back.
  const SettingsValues& values() const { return values_; }
  // How many times the glue put any setting.
  std::size_t changes() const { return changes_; }

  // An override takes the vtable slot the interface gave it, so the order of these declarations is
  // free, but each signature must match the interface exactly.
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) override;
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) override;
  HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) override;

 private:
  // The pointer to member picks the field, as in &SettingsValues::isScriptEnabled, so one body can
  // serve the bool settings. The types differ on purpose: the interface speaks BOOL, an int, and
  // the struct bool.
  HRESULT read(bool SettingsValues::*field, BOOL* value) const;
  HRESULT write(bool SettingsValues::*field, BOOL value);

  // values() returns a reference to this, so a test holding it sees later puts, and may use it
  // only while the settings object is alive.
  SettingsValues values_;
  std::size_t changes_ = 0;
};

}  // namespace helmark::win32::standin
