/* The engine's floor: the smallest WebKitGTK program that shows the same
 * back office the same way as the host does (a local page with one rounded
 * frame), for comparison in the bench.
 *   floor [--no-compositing] BACK_OFFICE_URL CERTIFICATE_PEM HOST...
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* PAGE =
    "<!doctype html><html><head><meta charset='utf-8'><style>"
    "html,body{margin:0;height:100%%;font:14px sans-serif;background:#f3f6fb}"
    "main{display:flex;flex-direction:column;height:100%%}"
    "header{height:58px;flex:0 0 58px;border-bottom:1px solid #dbe3ef;background:#fff}"
    ".content-frame{flex:1;min-height:0;margin:10px;border:1px solid #dbe3ef;border-radius:14px;"
    "overflow:hidden;position:relative}"
    "iframe{width:100%%;height:100%%;border:0;display:block}"
    "</style></head><body><main><header></header><section class='content-frame'>"
    "<iframe src='%s'></iframe></section></main></body></html>";

static void on_destroy(GtkWidget* widget, gpointer data) {
  (void)widget;
  (void)data;
  gtk_main_quit();
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  gboolean compositing = TRUE;
  if (argc > 1 && g_str_equal(argv[1], "--no-compositing")) {
    compositing = FALSE;
    ++argv;
    --argc;
  }
  if (argc < 3) {
    g_printerr("usage: floor [--no-compositing] BACK_OFFICE_URL CERTIFICATE_PEM HOST...\n");
    return 2;
  }
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", g_build_filename(g_get_user_data_dir(), "helmark-bench-floor", NULL),
      "base-cache-directory", g_build_filename(g_get_user_cache_dir(), "helmark-bench-floor", NULL), NULL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  GError* error = NULL;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(argv[2], &error);
  if (!certificate) {
    g_printerr("certificate: %s\n", error->message);
    return 1;
  }
  for (int i = 3; i < argc; ++i) webkit_web_context_allow_tls_certificate_for_host(context, certificate, argv[i]);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  if (!compositing) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);

  char* page = g_strdup_printf(PAGE, argv[1]);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "http://localhost/");
  g_free(page);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
