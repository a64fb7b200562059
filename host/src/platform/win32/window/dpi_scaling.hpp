#pragma once

#include <functional>

#include "core/application_configuration.hpp"
#include "core/window_placement.hpp"

namespace helmark::win32 {

// The DPI at which one logical pixel is one physical pixel.
inline constexpr unsigned kLogicalDpi = 96;

// The system calls that set the process's DPI awareness; tests give their own.
struct DpiAwarenessCalls {
  enum class PerMonitor { Version2, Version1 };
  // SetProcessDpiAwarenessContext with that version: 0 when it took, else the
  // system's error.
  std::function<unsigned long(PerMonitor)> setPerMonitor;
  // SetProcessDPIAware: the system's DPI, for systems without either version.
  std::function<void()> setSystemAware;
};
DpiAwarenessCalls systemDpiAwarenessCalls();

// Makes the process per-monitor DPI aware (version 2, else version 1, else
// aware of the system's DPI), as the manifest does not say it. Called before
// the first window, which keeps the awareness it was made with; once the
// process has an awareness, it stays.
void takePerMonitorDpiAwareness(const DpiAwarenessCalls& calls = systemDpiAwarenessCalls());

// Logical pixels in physical pixels at `dpi`, rounded to the nearest.
int physicalPixels(int logical, unsigned dpi);

// Where a window of the definition opens on a monitor whose work area (in
// physical pixels) is `workArea` and whose DPI is `dpi`: the definition's
// logical sizes scaled, then fitted and centred by the core's placement rule.
WindowPlacement placeOnMonitor(const WindowDefinition& definition, const ScreenArea& workArea, unsigned dpi);

}  // namespace helmark::win32
