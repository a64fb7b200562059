#pragma once

#include <windows.h>

#include "core/command_router.hpp"
#include "platform/win32/window/win32_window_commands.hpp"

namespace helmark::win32 {

// The page's window commands on the window "main": the four controls of its
// title bar, and showing, restoring and focusing it for a notification.
class Win32WindowControls : public WindowControls {
 public:
  explicit Win32WindowControls(HWND window) : window_(window), commands_(window) {}

  CommandResult minimize() override { return answered(commands_.minimize()); }
  CommandResult toggleMaximize() override { return answered(commands_.toggleMaximize()); }
  CommandResult close() override { return answered(commands_.close()); }
  CommandResult startDrag() override { return answered(commands_.startDrag()); }
  CommandResult show() override;
  CommandResult unminimize() override;
  CommandResult focus() override;
  bool isResizable() const override { return (GetWindowLongPtrW(window_, GWL_STYLE) & WS_THICKFRAME) != 0; }

 private:
  static CommandResult answered(const Result<void>& done) {
    if (!done) return Failure(done.error());
    return CommandResult(nullptr);
  }

  HWND window_;
  Win32WindowCommands commands_;
};

}  // namespace helmark::win32
