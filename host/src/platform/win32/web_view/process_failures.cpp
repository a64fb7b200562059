/*
 * Brings the shell page back after a failure that took the page away, as long as the restart
 * budget allows. Each failure is first sorted by kind, and those that leave the page standing cost
 * nothing from the budget. When the budget is used up the failure is logged and the view is left
 * alone.
 */
#include "platform/win32/web_view/process_failures.hpp"

#include <iostream>
#include <memory>

#include "platform/win32/web_view/com_callback.hpp"
#include "platform/win32/web_view/private_origin.hpp"
#include "platform/win32/window/run_later.hpp"

namespace helmark::win32 {
namespace {

// The failures after which the page the agent sees is gone; the others
// (a utility process, a frame's renderer the runtime restarts) leave it.
bool showsNoPage(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  // An unresponsive renderer counts as gone although its process still runs.
  return kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED ||
         kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
         kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
}

}  // namespace

void reloadAfterProcessFailures(ICoreWebView2* view) {
  // One budget serves all failures of this view; the handler owns it, so it lasts beyond this
  // call.
  auto budget = std::make_shared<RestartBudget>(webProcessRestartBudget());
  ComPtr<ICoreWebView2> kept(view);
  EventRegistrationToken token;
  view->add_ProcessFailed(
      makeCallback<ICoreWebView2ProcessFailedEventHandler>(
          IID_ICoreWebView2ProcessFailedEventHandler,
          [budget](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            if (FAILED(args->get_ProcessFailedKind(&kind)) || !showsNoPage(kind)) return S_OK;
            if (!budget->tryTake(RestartBudget::Clock::now())) {
              // The refused failure is the one after the permitted reloads: with a limit of 3 it
              // is logged as the 4th.
              std::cerr << "web content process failed (kind " << kind << "), the " << kWebProcessReloads + 1
                        << "th time within " << kWebProcessReloadWindow.count() << "s; not reloading" << std::endl;
              return S_OK;
            }
            std::cerr << "web content process failed (kind " << kind << "); reloading the shell page" << std::endl;
            // Navigates to the fixed address rather than reloading, so the view returns to the
            // shell page whatever it showed before.
            sender->Navigate(kShellPageUrl);
            return S_OK;
          })
          .Get(),
      &token);
}

}  // namespace helmark::win32
