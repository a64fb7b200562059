#include "platform/win32/window/dpi_scaling.hpp"

#include <windows.h>

#include <initializer_list>

namespace helmark::win32 {

void takePerMonitorDpiAwareness() {
  // A system without version 2 refuses it as an invalid parameter; one whose
  // process already has an awareness refuses every change with access denied.
  for (DPI_AWARENESS_CONTEXT awareness :
       {DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE}) {
    if (SetProcessDpiAwarenessContext(awareness) || GetLastError() == ERROR_ACCESS_DENIED) return;
  }
  SetProcessDPIAware();
}

int physicalPixels(int logical, unsigned dpi) {
  const long long scaled = static_cast<long long>(logical) * dpi;
  const long long half = kLogicalDpi / 2;
  return static_cast<int>((scaled >= 0 ? scaled + half : scaled - half) / kLogicalDpi);
}

WindowPlacement placeOnMonitor(const WindowDefinition& definition, const ScreenArea& workArea, unsigned dpi) {
  return placeWindow(physicalPixels(definition.width, dpi), physicalPixels(definition.height, dpi),
                     physicalPixels(definition.minWidth, dpi), physicalPixels(definition.minHeight, dpi), workArea);
}

}  // namespace helmark::win32
