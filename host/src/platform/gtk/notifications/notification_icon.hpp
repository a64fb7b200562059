#pragma once

#include <string>

#include "core/embedded_asset_set.hpp"

namespace helmark::gtk {

// The window icon as a PNG file in the user's runtime directory, so that
// each Notify names it instead of carrying its pixels. Returns its file://
// URI, or empty when it cannot be written; the caller then sends the pixels.
std::string writeNotificationIconFile(const WindowIcon& icon);

}  // namespace helmark::gtk
