#include "platform/gtk/web_view/file_drops.hpp"

#include <array>
#include <string_view>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

// The targets under which programs offer files: a list of addresses (file
// managers), and the document portal's keys (sandboxed programs).
constexpr std::array<std::string_view, 3> kFileTargets = {"text/uri-list", "application/vnd.portal.files",
                                                          "application/vnd.portal.filetransfer"};

bool carriesFilesFromElsewhere(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;  // a drag inside the view
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    g_autofree gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(target->data));
    for (std::string_view file : kFileTargets) {
      if (name && file == name) return true;
    }
  }
  return false;
}

}  // namespace

void takeFileDrops(WebKitWebView* view) {
  // Connected before the engine's own handlers, which run last; answering
  // the signal ends it before them.
  connectSignal<gboolean(GtkWidget*, GdkDragContext*, gint, gint, guint)>(
      view, "drag-motion", [](GtkWidget*, GdkDragContext* context, gint, gint, guint time) -> gboolean {
        if (!carriesFilesFromElsewhere(context)) return FALSE;
        gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
        return TRUE;
      });
  connectSignal<gboolean(GtkWidget*, GdkDragContext*, gint, gint, guint)>(
      view, "drag-drop", [](GtkWidget*, GdkDragContext* context, gint, gint, guint time) -> gboolean {
        if (!carriesFilesFromElsewhere(context)) return FALSE;
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
      });
  connectSignal<void(GtkWidget*, GdkDragContext*, guint)>(view, "drag-leave",
                                                          [](GtkWidget* self, GdkDragContext* context, guint) {
                                                            if (carriesFilesFromElsewhere(context))
                                                              g_signal_stop_emission_by_name(self, "drag-leave");
                                                          });
}

}  // namespace helmark::gtk
