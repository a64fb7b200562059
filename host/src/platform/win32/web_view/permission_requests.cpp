/*
 * Answers the web view's permission requests by kind and by the origin that asks. Reading the
 * clipboard is settled at once by a rule; other kinds become a media request that the remembered
 * permissions allow, deny or leave to the agent. A question to the agent defers the request, and
 * the answer is recorded before the request is completed. The permissions object is shared by the
 * handler and the pending answers, so one answer can settle later requests.
 */
#include "platform/win32/web_view/permission_requests.hpp"

#include <commctrl.h>

#include <iostream>
#include <memory>

#include "core/page_permission_rule.hpp"
#include "core/trusted_origin.hpp"
#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/com_callback.hpp"
#include "platform/win32/window/question_dialog.hpp"

namespace helmark::win32 {
namespace {

MediaRequest mediaRequestOf(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return {.audio = true};
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return {.video = true};
    default:
      // Not a device the back office may use: refused as the screen is.
      return {.display = true};
  }
}

}  // namespace

void answerPermissionRequests(ICoreWebView2* view, std::string companyDomain, DevicePrompt prompt) {
  // Lives as long as the handler or a pending answer holds it. The answers are in memory here, so
  // a new call starts with none.
  auto permissions = std::make_shared<MediaPermissions>();
  EventRegistrationToken token;
  view->add_PermissionRequested(
      makeCallback<ICoreWebView2PermissionRequestedEventHandler>(
          IID_ICoreWebView2PermissionRequestedEventHandler,
          [permissions, companyDomain = std::move(companyDomain), prompt](
              ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
            CoTaskText uri;
            COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
            // Denied outright, because leaving the state at its default would let the runtime show
            // its own prompt.
            if (FAILED(args->get_Uri(uri.out())) || FAILED(args->get_PermissionKind(&kind))) {
              args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
              return S_OK;
            }
            // An untrusted address becomes an empty origin, and the rules below receive that
            // instead of the address.
            const std::string origin = trustedOrigin(toUtf8(uri.get()), companyDomain).value_or("");
            if (kind == COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ) {
              BOOL userInitiated = FALSE;
              // A failed query counts as no user action, so the doubt goes against the page.
              if (FAILED(args->get_IsUserInitiated(&userInitiated))) userInitiated = FALSE;
              return args->put_State(grantsPagePermission(PagePermission::clipboardRead, origin, userInitiated != FALSE)
                                         ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                         : COREWEBVIEW2_PERMISSION_STATE_DENY);
            }
            const MediaRequest media = mediaRequestOf(kind);
            switch (permissions->decide(origin, media)) {
              case MediaDecision::allow:
                return args->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW);
              case MediaDecision::deny:
                return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
              case MediaDecision::ask:
                break;
            }
            ComPtr<ICoreWebView2Deferral> deferral;
            if (FAILED(args->GetDeferral(&deferral)) || !deferral) {
              return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
            }
            // Noted before the prompt is called, so that an answer given at once still comes after
            // the opening it belongs to.
            permissions->promptOpened();
            std::cerr << "device request put to the agent: " << origin << " asks for " << mediaDevicesText(media)
                      << std::endl;
            // The handler returns before the agent answers, so the arguments need a reference of
            // their own to take the state later.
            ComPtr<ICoreWebView2PermissionRequestedEventArgs> kept(args);
            prompt(
                origin, media,
                [permissions, key = MediaPermissions::answerKey(origin, media), kept, deferral](bool allowed) {
                  permissions->answered(key, allowed);
                  kept->put_State(allowed ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY);
                  // Completed last: the runtime reads the state when the deferral ends, and until
                  // then the page's request stays pending.
                  deferral->Complete();
                });
            return S_OK;
          })
          .Get(),
      &token);
}

DevicePrompt taskDialogDevicePrompt(HWND owner) {
  return [owner](const std::string& origin, const MediaRequest& request, std::function<void(bool)> answer) {
    askLater(owner,
             {.title = L"设备权限",
              .instruction = toUtf16(origin + " 请求使用" + mediaDevicesText(request)),
              .detail = L"允许后，本次运行期间不再询问。",
              .refuseLabel = L"拒绝",
              .acceptLabel = L"允许",
              .icon = TD_WARNING_ICON},
             std::move(answer));
  };
}

}  // namespace helmark::win32
