#include "platform/gtk/clipboard/pasted_images.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string_view>
#include <utility>

#include "core/pasted_image.hpp"
#include "core/trusted_origin.hpp"
#include "generated/page_scripts.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {
namespace {

constexpr char kPasteWorld[] = "helmark-paste";
constexpr char kPasteHandlerName[] = "helmarkPaste";
constexpr char kConnectionKey[] = "helmark-pasted-images";

// One paste waiting for the clipboard; its reply settles with null if no
// image is handed over.
struct ImageRequest {
  std::shared_ptr<ScriptReply> reply;
};

void imageReceived(GtkClipboard*, GtkSelectionData* data, gpointer pointer) {
  const std::unique_ptr<ImageRequest> request(static_cast<ImageRequest*>(pointer));
  const gint length = gtk_selection_data_get_length(data);
  // None offered as a PNG: a text paste or an empty clipboard.
  if (length <= 0) return;
  const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
  const Result<std::string> text = pastedImageText(std::string_view(bytes, static_cast<std::size_t>(length)));
  if (!text) {
    g_printerr("pasted image not handed over: %s\n", text.error().c_str());
    return;
  }
  request->reply->answerText(*text);
}

}  // namespace

void handPastedImages(WebKitWebView* view, const std::string& companyDomain) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  addDocumentStartScript(content, page_scripts::paste_world, ScriptFrames::All, kPasteWorld,
                         trustedUrlPatterns(companyDomain));
  SignalConnection requests =
      receiveScriptRequests(content, kPasteHandlerName, kPasteWorld,
                            [view, companyDomain](JSCValue* message, std::shared_ptr<ScriptReply> reply) {
                              if (!jsc_value_is_string(message)) return;
                              g_autofree char* origin = jsc_value_to_string(message);
                              if (!pasteImageOrigin(origin, companyDomain)) return;
                              // The view's display, on X11 or Wayland; the answer comes in the loop.
                              GtkClipboard* clipboard = gtk_clipboard_get_for_display(
                                  gtk_widget_get_display(GTK_WIDGET(view)), GDK_SELECTION_CLIPBOARD);
                              const std::string type(kPastedImageType);
                              gtk_clipboard_request_contents(clipboard, gdk_atom_intern(type.c_str(), FALSE),
                                                             imageReceived, new ImageRequest{std::move(reply)});
                            });
  // Kept with the view: the handler goes with it, never before.
  g_object_set_data_full(G_OBJECT(view), kConnectionKey, new SignalConnection(std::move(requests)),
                         [](gpointer connection) { delete static_cast<SignalConnection*>(connection); });
}

}  // namespace helmark::gtk
