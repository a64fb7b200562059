#include "platform/gtk/web_view/memory_release.hpp"

#include <algorithm>

namespace helmark::gtk {
namespace {

// The web process's own footprint above which it releases memory it does not
// need (caches it can rebuild, freed allocator pages); the engine's limit and
// its strict threshold, for memory it does need, stay as they are.
constexpr double kReleaseAboveMiB = 32;

}  // namespace

WebKitWebContext* createMemoryReleasingWebContext(WebKitWebsiteDataManager* dataManager) {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  const double limitMiB = webkit_memory_pressure_settings_get_memory_limit(pressure);
  const double strict = webkit_memory_pressure_settings_get_strict_threshold(pressure);
  if (limitMiB > 0) {
    webkit_memory_pressure_settings_set_conservative_threshold(pressure,
                                                               std::min(kReleaseAboveMiB / limitMiB, strict / 2));
  }
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", dataManager,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  return context;
}

}  // namespace helmark::gtk
