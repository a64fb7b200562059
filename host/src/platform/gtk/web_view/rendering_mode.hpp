#pragma once

#include <webkit2/webkit2.h>

namespace helmark::gtk {

// Draws without GPU compositing where the machine has no GPU render node
// (virtual desktops, thin clients): compositing would run on software GL,
// which costs the web process about 120 MB and can keep redrawing a page
// that does not change. With a render node the engine's default stands.
// Call before the first page loads.
void chooseRenderingMode(WebKitSettings* settings);

}  // namespace helmark::gtk
