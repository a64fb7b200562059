#include "platform/gtk/web_view/spelling_bound.hpp"

#include "generated/page_scripts.hpp"
#include "platform/gtk/web_view/user_scripts.hpp"

namespace helmark::gtk {

void boundSpellChecking(WebKitWebView* view) {
  // A world of its own: the page's scripts cannot undo or observe its handlers.
  addDocumentStartScript(webkit_web_view_get_user_content_manager(view), page_scripts::spelling_bound,
                         ScriptFrames::All, "helmark-spelling");
}

}  // namespace helmark::gtk
