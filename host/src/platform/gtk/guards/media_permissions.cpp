/*
 * Answers the web view's permission requests from one signal handler. Clipboard requests are
 * settled at once from the agent's latest input; the rest go to MediaPermissions, which allows,
 * denies or calls for a dialog. A dialog answers its request later, from its own response signal,
 * and shares the state with the handler.
 */
#include "platform/gtk/guards/media_permissions.hpp"

#include <memory>
#include <string>
#include <utility>

#include "core/media_permission_rule.hpp"
#include "core/page_permission_rule.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/guards/back_office_origin.hpp"
#include "platform/gtk/guards/user_actions.hpp"

namespace helmark::gtk {
namespace {

// Shared by the permission-request handler and an open dialog, so it outlives whichever goes
// first. The script handler inside `origin` holds that member's address, so the object must stay
// where it was made.
struct PermissionState {
  explicit PermissionState(WebKitWebView* view, const std::string& companyDomain) : origin(view, companyDomain) {}
  BackOfficeOrigin origin;
  MediaPermissions permissions;
};

// Returns while the request is still unanswered; the response handler below settles it.
void prompt(WebKitWebView* view, std::shared_ptr<PermissionState> state, WebKitPermissionRequest* request,
            const std::string& origin, const MediaRequest& media) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, "%s 请求使用%s", origin.c_str(), mediaDevicesText(media));
  gtk_window_set_title(GTK_WINDOW(dialog), "设备权限");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "允许后，本次运行期间不再询问。");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "拒绝(_D)", GTK_RESPONSE_REJECT, "允许(_A)", GTK_RESPONSE_ACCEPT, nullptr);
  // Refusal is the default, so that a stray Enter grants nothing.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  g_printerr("device request put to the agent: %s asks for %s\n", origin.c_str(), mediaDevicesText(media));
  state->permissions.promptOpened();
  // The dialog's handler holds the request until the dialog goes.
  connectSignal<void(GtkDialog*, gint)>(
      dialog, "response",
      [state, request = retainObject(request), key = MediaPermissions::answerKey(origin, media)](GtkDialog* self,
                                                                                                 gint response) {
        // Closing the dialog without pressing a button gives another response id, which counts as
        // a refusal.
        const bool allowed = response == GTK_RESPONSE_ACCEPT;
        // The key was built when the prompt opened, so the answer is filed under the origin and
        // devices that the agent read, even if the frame has moved on since.
        state->permissions.answered(key, allowed);
        if (allowed)
          webkit_permission_request_allow(request.get());
        else
          webkit_permission_request_deny(request.get());
        // Comes last, since destroying the dialog drops this handler's hold on the request and the
        // state.
        gtk_widget_destroy(GTK_WIDGET(self));
      });
  gtk_widget_show_all(dialog);
}

// The engine asks for the clipboard only while a page handles a user
// gesture, and does not say which frame asks: the request is the back
// office's when the agent's latest press went to its document.
void answerClipboardRequest(WebKitWebView* view, WebKitPermissionRequest* request, const std::string& origin) {
  const std::shared_ptr<UserActions> actions = UserActions::of(view);
  // Without a living watcher no press can be vouched for, so the rule is told that there was no
  // user action.
  const bool userAction = actions && actions->latestInput().isBackOfficeAction(UserActions::now());
  if (grantsPagePermission(PagePermission::clipboardRead, origin, userAction)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

}  // namespace

void answerPermissionRequests(WebKitWebView* view, const std::string& companyDomain) {
  auto state = std::make_shared<PermissionState>(view, companyDomain);
  connectSignal<gboolean(WebKitWebView*, WebKitPermissionRequest*)>(
      view, "permission-request", [state](WebKitWebView* self, WebKitPermissionRequest* request) -> gboolean {
        // A reference to a string that the next document changes, so what prompt() needs later
        // goes into the dialog's text and the answer key before it returns.
        const std::string& origin = state->origin.current();
        if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
          answerClipboardRequest(self, request, origin);
          return TRUE;
        }
        // The starting value for requests that are not for user media: a geolocation request skips
        // the branch below and reaches decide() marked as display.
        MediaRequest media{.display = true};
        if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
          auto* user = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
          // Replaces the starting value whole: a microphone-only request gives audio true, video
          // false and display false.
          media = {.audio = static_cast<bool>(webkit_user_media_permission_is_for_audio_device(user)),
                   .video = static_cast<bool>(webkit_user_media_permission_is_for_video_device(user)),
                   .display = static_cast<bool>(webkit_user_media_permission_is_for_display_device(user))};
        }
        switch (state->permissions.decide(origin, media)) {
          case MediaDecision::allow:
            webkit_permission_request_allow(request);
            break;
          case MediaDecision::deny:
            webkit_permission_request_deny(request);
            break;
          case MediaDecision::ask:
            prompt(self, state, request, origin, media);
            break;
        }
        // TRUE tells WebKit that the request is taken care of, even while a dialog is still open;
        // otherwise its default handling would deny the request.
        return TRUE;
      });
}

}  // namespace helmark::gtk
