#pragma once

#include <webkit2/webkit2.h>

namespace helmark::gtk {

// Keeps the engine's spell-checker off editable text that would stall the web
// process (very long unbroken runs, very large texts) in every document of
// the view; ordinary text keeps its spell-checking.
void boundSpellChecking(WebKitWebView* view);

}  // namespace helmark::gtk
