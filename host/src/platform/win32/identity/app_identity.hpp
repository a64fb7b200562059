#pragma once

#include <windows.h>
#include <propsys.h>

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace helmark::win32 {

// The application identity (AppUserModelID) the taskbar groups the window
// under and toasts are shown for: the product's identifier, the same on the
// process and on the Start-menu shortcut the installer makes.
Result<void> takeApplicationIdentity(std::string_view identifier);

// The identity this process has taken; empty when none.
std::wstring currentApplicationIdentity();

// Makes the shortcut `shortcutPath` to `targetPath` carrying the identity,
// replacing one that is there.
Result<void> writeShortcutWithIdentity(const std::wstring& shortcutPath, const std::wstring& targetPath,
                                       const std::wstring& identifier, const std::wstring& description);

// Writes the identity into a shortcut's property store and commits it.
Result<void> writeIdentity(IPropertyStore* properties, const std::wstring& identifier);

// The identity a shortcut carries; why none otherwise.
Result<std::wstring> shortcutIdentity(const std::wstring& shortcutPath);

}  // namespace helmark::win32
