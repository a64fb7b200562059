#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/application_configuration.hpp"
#include "core/result.hpp"
#include "platform/win32/window/win32_window_commands.hpp"

namespace helmark::win32 {

// The frameless top-level window of a window definition: its own title area
// and resizing edges, the system's shadow, the definition's size in logical
// pixels at the monitor's DPI, centred on that monitor's work area, and the
// icon group 32512 as its icon. Destroying it ends the message loop.
class MainWindow {
 public:
  // Sees each message first; a value answers it. The test flavour's hooks.
  using MessageHook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM, WindowCommands&)>;

  static Result<std::unique_ptr<MainWindow>> create(const WindowDefinition& definition, HINSTANCE instance,
                                                    MessageHook hook = {});
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }
  WindowCommands& commands() { return commands_; }
  void show();

 private:
  MainWindow(const WindowDefinition& definition, HINSTANCE instance, MessageHook hook);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void placeOnItsMonitor();
  void loadIcons();

  WindowDefinition definition_;
  HINSTANCE instance_;
  MessageHook hook_;
  HWND window_ = nullptr;
  Win32WindowCommands commands_{nullptr};
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
};

}  // namespace helmark::win32
