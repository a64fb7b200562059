#include "platform/win32/window/dpi_scaling.hpp"

#include <windows.h>

#include <initializer_list>

namespace helmark::win32 {

DpiAwarenessCalls systemDpiAwarenessCalls() {
  return {
      .setPerMonitor = [](DpiAwarenessCalls::PerMonitor version) -> unsigned long {
        const DPI_AWARENESS_CONTEXT awareness = version == DpiAwarenessCalls::PerMonitor::Version2
                                                    ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
                                                    : DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
        return SetProcessDpiAwarenessContext(awareness) ? ERROR_SUCCESS : GetLastError();
      },
      .setSystemAware = [] { SetProcessDPIAware(); },
  };
}

void takePerMonitorDpiAwareness(const DpiAwarenessCalls& calls) {
  // A system without a version refuses it as an invalid parameter (Wine 8 has
  // no version 2); a process that already has an awareness refuses every
  // change with access denied, and keeps what it has.
  for (const auto version : {DpiAwarenessCalls::PerMonitor::Version2, DpiAwarenessCalls::PerMonitor::Version1}) {
    const unsigned long error = calls.setPerMonitor(version);
    if (error == ERROR_SUCCESS || error == ERROR_ACCESS_DENIED) return;
  }
  calls.setSystemAware();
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
