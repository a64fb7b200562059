#include "platform/gtk/guards/print_guard.hpp"

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

namespace {

// Printing to a file lands in the user's documents folder (or downloads, or
// home), not in the process's working directory, where the dialog would
// otherwise put it.
void offerFileOutputInDocuments(WebKitPrintOperation* operation) {
  GtkPrintSettings* current = webkit_print_operation_get_print_settings(operation);
  g_autoptr(GtkPrintSettings) settings = current ? gtk_print_settings_copy(current) : gtk_print_settings_new();
  if (gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) return;
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (!folder) folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (!folder) folder = g_get_home_dir();
  g_autofree char* path = g_build_filename(folder, "output.pdf", nullptr);
  g_autofree char* uri = g_filename_to_uri(path, nullptr, nullptr);
  if (!uri) return;
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  webkit_print_operation_set_print_settings(operation, settings);
}

}  // namespace

void guardPrinting(WebKitWebView* view, std::shared_ptr<UserActions> actions) {
  connectSignal<gboolean(WebKitWebView*, WebKitPrintOperation*)>(
      view, "print", [actions](WebKitWebView*, WebKitPrintOperation* operation) -> gboolean {
        if (actions->gate().admitPrint(UserActions::now())) {
          offerFileOutputInDocuments(operation);
          return FALSE;  // WebKit shows the dialog
        }
        g_printerr("print request ignored: no user action\n");
        return TRUE;
      });
}

}  // namespace helmark::gtk
