#include "platform/win32/window/win32_window_controls.hpp"

namespace helmark::win32 {

CommandResult Win32WindowControls::show() {
  ShowWindow(window_, SW_SHOW);
  return CommandResult(nullptr);
}

CommandResult Win32WindowControls::unminimize() {
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  return CommandResult(nullptr);
}

CommandResult Win32WindowControls::focus() {
  // Windows lets a process take the foreground only in some situations; a
  // refused request flashes the taskbar button instead, which is the
  // system's way of asking for attention.
  if (!SetForegroundWindow(window_)) {
    FLASHWINFO flash{sizeof(flash), window_, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
  }
  SetFocus(window_);
  return CommandResult(nullptr);
}

}  // namespace helmark::win32
