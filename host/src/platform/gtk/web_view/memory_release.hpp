#pragma once

#include <webkit2/webkit2.h>

namespace helmark::gtk {

// A web context whose web processes hand memory they have freed back to the
// system. The engine's allocator keeps freed memory for reuse, so after the
// back office has loaded, a web process holds tens of megabytes it no longer
// uses for the rest of an agent's day. The engine's memory pressure handler
// returns it once its own footprint passes a small threshold; checking costs
// little (twice a minute), and after one release the footprint stays below it.
WebKitWebContext* createMemoryReleasingWebContext(WebKitWebsiteDataManager* dataManager);

}  // namespace helmark::gtk
