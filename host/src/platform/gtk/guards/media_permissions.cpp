#include "platform/gtk/guards/media_permissions.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/guards/back_office_origin.hpp"

namespace helmark::gtk {
namespace {

struct PermissionState {
  explicit PermissionState(WebKitWebView* view, const std::string& companyDomain) : origin(view, companyDomain) {}
  BackOfficeOrigin origin;
  // origin + devices -> the agent's answer, for the rest of the run.
  std::map<std::string, bool> answers;
  bool prompting = false;
};

const char* deviceText(bool audio, bool video) {
  if (audio && video) return "麦克风和摄像头";
  return video ? "摄像头" : "麦克风";
}

void prompt(WebKitWebView* view, std::shared_ptr<PermissionState> state, WebKitPermissionRequest* request,
            const std::string& origin, const std::string& key, bool audio, bool video) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, "%s 请求使用%s", origin.c_str(), deviceText(audio, video));
  gtk_window_set_title(GTK_WINDOW(dialog), "设备权限");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "允许后，本次运行期间不再询问。");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "拒绝(_D)", GTK_RESPONSE_REJECT, "允许(_A)", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  g_printerr("device request put to the agent: %s asks for %s\n", origin.c_str(), deviceText(audio, video));
  state->prompting = true;
  // The dialog's handler holds the request until the dialog goes.
  connectSignal<void(GtkDialog*, gint)>(dialog, "response",
                                        [state, request = retainObject(request), key](GtkDialog* self, gint response) {
                                          const bool allowed = response == GTK_RESPONSE_ACCEPT;
                                          state->answers[key] = allowed;
                                          state->prompting = false;
                                          if (allowed)
                                            webkit_permission_request_allow(request.get());
                                          else
                                            webkit_permission_request_deny(request.get());
                                          gtk_widget_destroy(GTK_WIDGET(self));
                                        });
  gtk_widget_show_all(dialog);
}

}  // namespace

void answerPermissionRequests(WebKitWebView* view, const std::string& companyDomain) {
  auto state = std::make_shared<PermissionState>(view, companyDomain);
  connectSignal<gboolean(WebKitWebView*, WebKitPermissionRequest*)>(
      view, "permission-request", [state](WebKitWebView* self, WebKitPermissionRequest* request) -> gboolean {
        const std::string origin = state->origin.current();
        if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) || origin.empty() || state->prompting) {
          webkit_permission_request_deny(request);
          return TRUE;
        }
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const bool audio = webkit_user_media_permission_is_for_audio_device(media);
        const bool video = webkit_user_media_permission_is_for_video_device(media);
        if (webkit_user_media_permission_is_for_display_device(media) || (!audio && !video)) {
          webkit_permission_request_deny(request);
          return TRUE;
        }
        const std::string key = origin + (audio ? " audio" : "") + (video ? " video" : "");
        if (auto known = state->answers.find(key); known != state->answers.end()) {
          if (known->second)
            webkit_permission_request_allow(request);
          else
            webkit_permission_request_deny(request);
          return TRUE;
        }
        prompt(self, state, request, origin, key, audio, video);
        return TRUE;
      });
}

}  // namespace helmark::gtk
