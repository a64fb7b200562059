#pragma once

#include <webkit2/webkit2.h>

namespace helmark::gtk {

// Turns the engine's sandbox on for every web process of the context where
// bubblewrap can make it; otherwise says why, once, on standard error, and the
// web process runs without it. Call before the first page loads.
void useWebProcessSandbox(WebKitWebContext* webContext);

}  // namespace helmark::gtk
