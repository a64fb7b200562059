#include "platform/gtk/web_view/find_bar.hpp"

#include <string>
#include <utility>

namespace helmark::gtk {
namespace {

// What the bar does, for G_MESSAGES_DEBUG=helmark-find; never the text searched for.
constexpr char kLogDomain[] = "helmark-find";

constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

GtkWidget* iconButton(const char* icon, const char* name) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, name);
  atk_object_set_name(gtk_widget_get_accessible(button), name);
  return button;
}

bool isShiftEnter(const GdkEventKey* key) {
  const bool enter =
      key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter || key->keyval == GDK_KEY_ISO_Enter;
  return enter && (key->state & gtk_accelerator_get_default_mod_mask()) == GDK_SHIFT_MASK;
}

}  // namespace

FindBar::FindBar(WebKitWebView* view) : view_(view), finder_(webkit_web_view_get_find_controller(view)) {
  popover_ = gtk_popover_new(GTK_WIDGET(view));
  gtk_popover_set_modal(GTK_POPOVER(popover_), FALSE);
  gtk_popover_set_position(GTK_POPOVER(popover_), GTK_POS_BOTTOM);
  g_object_ref_sink(popover_);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  entry_ = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "在页面中查找");
  atk_object_set_name(gtk_widget_get_accessible(entry_), "在页面中查找");
  count_ = gtk_label_new("");
  gtk_label_set_width_chars(GTK_LABEL(count_), 8);
  GtkWidget* previous = iconButton("go-up-symbolic", "上一个");
  GtkWidget* next = iconButton("go-down-symbolic", "下一个");
  GtkWidget* closeButton = iconButton("window-close-symbolic", "关闭查找");
  for (GtkWidget* child : {entry_, count_, previous, next, closeButton}) {
    gtk_box_pack_start(GTK_BOX(row), child, FALSE, FALSE, 0);
  }
  gtk_container_set_border_width(GTK_CONTAINER(row), 4);
  gtk_container_add(GTK_CONTAINER(popover_), row);
  gtk_widget_show_all(row);

  // The popover and its children go with this object; their handlers with them.
  connectSignal<void(GtkSearchEntry*)>(entry_, "search-changed", [this](GtkSearchEntry*) { search(); });
  connectSignal<void(GtkEntry*)>(entry_, "activate",
                                 [this](GtkEntry*) { webkit_find_controller_search_next(finder_); });
  connectSignal<void(GtkSearchEntry*)>(entry_, "previous-match",
                                       [this](GtkSearchEntry*) { webkit_find_controller_search_previous(finder_); });
  // The entry takes Enter alone as "activate"; with Shift it would do nothing.
  connectSignal<gboolean(GtkWidget*, GdkEventKey*)>(entry_, "key-press-event", [this](GtkWidget*, GdkEventKey* key) {
    if (!isShiftEnter(key)) return gboolean(FALSE);
    webkit_find_controller_search_previous(finder_);
    return gboolean(TRUE);
  });
  connectSignal<void(GtkSearchEntry*)>(entry_, "stop-search", [this](GtkSearchEntry*) { close(); });
  connectSignal<void(GtkButton*)>(previous, "clicked",
                                  [this](GtkButton*) { webkit_find_controller_search_previous(finder_); });
  connectSignal<void(GtkButton*)>(next, "clicked", [this](GtkButton*) { webkit_find_controller_search_next(finder_); });
  connectSignal<void(GtkButton*)>(closeButton, "clicked", [this](GtkButton*) { close(); });
  connectSignal<void(GtkPopover*)>(popover_, "closed", [this](GtkPopover*) {
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(count_), "");
    // A popover that is not modal leaves the window with no focus widget when
    // it goes, so the keys would reach nothing: the view takes them back, and
    // the document that asked for the bar (told below) gives them to the
    // element that had them, as finding moved its focus to the match.
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "find bar closed");
    if (auto closed = std::exchange(closed_, nullptr)) closed();
  });
  // The controller belongs to the view, which outlives this.
  counted_ = SignalConnection::connect<void(WebKitFindController*, guint)>(
      finder_, "counted-matches", [this](WebKitFindController*, guint matches) { showCount(matches); });
  failed_ = SignalConnection::connect<void(WebKitFindController*)>(finder_, "failed-to-find-text",
                                                                   [this](WebKitFindController*) { showCount(0); });
}

FindBar::~FindBar() {
  gtk_widget_destroy(popover_);
  g_object_unref(popover_);
}

void FindBar::open(std::function<void()> closed) {
  closed_ = std::move(closed);
  // Over the top right corner of the view, below the window's own title bar.
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
  const GdkRectangle corner{width - 220, 58, 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(popover_), &corner);
  gtk_popover_popup(GTK_POPOVER(popover_));
  g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "find bar opened");
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
  if (gtk_entry_get_text_length(GTK_ENTRY(entry_)) > 0) search();
}

void FindBar::search() {
  const std::string text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (text.empty()) {
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(count_), "");
    return;
  }
  webkit_find_controller_count_matches(finder_, text.c_str(), kFindOptions, kMaxMatches);
  webkit_find_controller_search(finder_, text.c_str(), kFindOptions, kMaxMatches);
}

void FindBar::showCount(guint matches) {
  g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "find: %u matches", matches);
  const std::string text = matches == 0             ? std::string("无结果")
                           : matches >= kMaxMatches ? std::to_string(kMaxMatches) + "+ 处"
                                                    : std::to_string(matches) + " 处";
  gtk_label_set_text(GTK_LABEL(count_), text.c_str());
}

void FindBar::close() { gtk_popover_popdown(GTK_POPOVER(popover_)); }

}  // namespace helmark::gtk
