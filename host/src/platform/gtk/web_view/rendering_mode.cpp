#include "platform/gtk/web_view/rendering_mode.hpp"

#include <glib.h>

#include <string_view>

namespace helmark::gtk {
namespace {

bool hasGpuRenderNode() {
  GDir* devices = g_dir_open("/dev/dri", 0, nullptr);
  if (!devices) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(devices)) {
    if (std::string_view(name).starts_with("renderD")) {
      found = true;
      break;
    }
  }
  g_dir_close(devices);
  return found;
}

}  // namespace

void chooseRenderingMode(WebKitSettings* settings) {
  if (hasGpuRenderNode()) return;
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace helmark::gtk
