#pragma once

#include <webkit2/webkit2.h>

namespace helmark::gtk {

// The window takes file drops itself and no page acts on them: a drag from
// another program that carries files (a file manager's) never reaches the
// engine, so no page sees its drag events and no frame navigates to a file.
// The drag is refused where it is, as nothing here uses the files. Drags that
// start in the view (text, links) and other programs' text keep working.
void takeFileDrops(WebKitWebView* view);

}  // namespace helmark::gtk
