#pragma once

#include <webkit2/webkit2.h>

namespace helmark::gtk {

// Keeps the editing, clipboard, spelling and media items of the engine's
// context menu and drops every item that navigates, reloads, opens a window,
// downloads or inspects; a menu left empty is not shown at all. When
// `logPath` is set (test flavour), each shown menu's items are appended to it.
void filterContextMenus(WebKitWebView* view, const char* logPath);

}  // namespace helmark::gtk
