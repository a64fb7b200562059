#pragma once

#include <string>

#include "core/embedded_asset_set.hpp"

namespace helmark::gtk {

// The program's icon by its name in the icon theme, where the package
// installed it (hicolor, under a data directory of the desktop), so that the
// server draws it sharp at any size and scale; empty when it is not there.
std::string installedThemeIconName();

// The largest image of the window icon as a PNG file in the user's runtime
// directory, so that each Notify names it instead of carrying its pixels.
// Returns its file:// URI, or empty when it cannot be written; the caller
// then sends the pixels.
std::string writeNotificationIconFile(const WindowIcon& icon);

}  // namespace helmark::gtk
