#pragma once

// The product's identity: the one place these values are written. The code
// reads the constants; host/cmake/product_identity.cmake reads the same lines
// for the installed files (package, desktop entry, icons, metainfo), so keep
// each on one line in this form.

namespace helmark {

inline constexpr const char* PRODUCT_NAME = "琪羽SDK客服工作台";
// Names the WM_CLASS, the program name GTK registers, the desktop entry, the
// notifications' desktop-entry hint, the icon and the profile folder.
inline constexpr const char* APPLICATION_IDENTIFIER = "com.veltrix.helmark.desktop";
inline constexpr const char* APPLICATION_VERSION = "1.0.0";
inline constexpr const char* PACKAGE_AUTHORS = "Veltrix";
inline constexpr const char* PACKAGE_DESCRIPTION = "琪羽SDK客服工作台桌面版";
inline constexpr const char* PACKAGE_INTERNAL_NAME = "helmark_desktop";

}  // namespace helmark
