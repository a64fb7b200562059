#include "platform/gtk/web_view/context_menu.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

// Everything not named here goes: back, forward, stop, reload, opening links,
// frames, images or media in a window, saving them to disk, the inspector and
// items of unknown kind.
constexpr std::array<WebKitContextMenuAction, 29> kKeptActions{
    WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY,
    WEBKIT_CONTEXT_MENU_ACTION_CUT,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE,
    WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
    WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
    WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
    WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
    WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
    WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
    WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU,
    WEBKIT_CONTEXT_MENU_ACTION_BOLD,
    WEBKIT_CONTEXT_MENU_ACTION_ITALIC,
    WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE,
    WEBKIT_CONTEXT_MENU_ACTION_OUTLINE,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS,
    WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP,
    WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY,
    WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE,
    WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE,
};

bool isKept(WebKitContextMenuAction action) {
  return std::find(kKeptActions.begin(), kKeptActions.end(), action) != kKeptActions.end();
}

bool isSeparator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item); }

// Filters one menu level (submenus too).
void filterMenu(WebKitContextMenu* menu) {
  g_autoptr(GList) items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* node = items; node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (isSeparator(item)) continue;
    if (!isKept(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    } else if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
      filterMenu(submenu);
    }
  }

  // No separator at either end or next to another one.
  bool previousWasSeparator = true;
  g_autoptr(GList) remaining = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* node = remaining; node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    const bool separator = isSeparator(item);
    if (separator && (previousWasSeparator || !node->next))
      webkit_context_menu_remove(menu, item);
    else
      previousWasSeparator = separator;
  }
  GList* last = g_list_last(webkit_context_menu_get_items(menu));
  if (last && isSeparator(WEBKIT_CONTEXT_MENU_ITEM(last->data))) {
    webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(last->data));
  }
}

// The engine's own names of the items a menu shows ("copy", "spelling-guess").
std::string describeMenu(WebKitContextMenu* menu) {
  g_autoptr(GEnumClass) actions = G_ENUM_CLASS(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION));
  std::string text;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (isSeparator(item)) continue;
    const GEnumValue* value = g_enum_get_value(actions, webkit_context_menu_item_get_stock_action(item));
    text += (text.empty() ? "" : " ") + std::string(value ? value->value_nick : "unknown");
    if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item))
      text += "(" + describeMenu(submenu) + ")";
  }
  return text;
}

}  // namespace

void filterContextMenus(WebKitWebView* view, const char* logPath) {
  std::string log = logPath ? logPath : "";
  connectSignal<gboolean(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*)>(
      view, "context-menu",
      [log](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*) -> gboolean {
        filterMenu(menu);
        const bool empty = webkit_context_menu_get_n_items(menu) == 0;
        if (!log.empty()) {
          if (FILE* file = std::fopen(log.c_str(), "a")) {
            std::fprintf(file, "%s\n", empty ? "(none)" : describeMenu(menu).c_str());
            std::fclose(file);
          }
        }
        return empty;  // TRUE: no menu
      });
}

}  // namespace helmark::gtk
