/*
 * Keeps pages from opening windows and passes permitted addresses to the launcher instead. The
 * request is marked handled before anything can fail, so each early return still leaves the page
 * without a window. The shared address rule then picks what may be launched; an address it rejects
 * is dropped without a log line.
 */
#include "platform/win32/web_view/new_window_requests.hpp"

#include <iostream>

#include "core/log_text.hpp"
#include "core/new_window_rule.hpp"
#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/com_callback.hpp"

namespace helmark::win32 {

// `capability` is captured by reference and must outlive the registered handler, while `launch` is
// copied into it.
void openNewWindowsInBrowser(ICoreWebView2* view, const ShellCapability& capability, UrlLauncher launch) {
  EventRegistrationToken token;
  view->add_NewWindowRequested(
      makeCallback<ICoreWebView2NewWindowRequestedEventHandler>(
          IID_ICoreWebView2NewWindowRequestedEventHandler,
          [&capability, launch](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
            // Handled without a new window: the runtime opens none.
            args->put_Handled(TRUE);
            CoTaskText uri;
            if (FAILED(args->get_Uri(uri.out()))) return S_OK;
            const std::optional<std::string> address = browserAddressForNewWindow(capability, toUtf8(uri.get()));
            if (!address) return S_OK;
            // A failed launch is logged and goes no further; the page is not told.
            if (const Result<void> opened = launch(toUtf16(*address)); !opened)
              std::cerr << "cannot open " << textForLog(*address) << ": " << textForLog(opened.error()) << std::endl;
            return S_OK;
          })
          .Get(),
      &token);
}

}  // namespace helmark::win32
