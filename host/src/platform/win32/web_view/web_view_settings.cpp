/*
 * Turns off the zoom controls and external drops on a new view. Each setting is applied if its
 * interface is available and skipped silently otherwise, so start-up goes on.
 */
#include "platform/win32/web_view/web_view_settings.hpp"

#include "platform/win32/web_view/com_callback.hpp"

namespace helmark::win32 {

void applyWindowSettings(ICoreWebView2Controller* controller, ICoreWebView2* view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(view->get_Settings(&settings)) && settings) settings->put_IsZoomControlEnabled(FALSE);
  if (const auto drops = queryInterface<ICoreWebView2Controller4>(controller, IID_ICoreWebView2Controller4))
    drops->put_AllowExternalDrop(FALSE);
}

}  // namespace helmark::win32
