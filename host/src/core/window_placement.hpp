#pragma once

namespace helmark {

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where the window opens and how small it may be made, in logical pixels.
struct WindowPlacement {
  ScreenArea frame;
  int minWidth = 0;
  int minHeight = 0;
};

// The preferred size, reduced to fit the work area of the monitor the window
// opens on, centred on that area; the minimum holds where the area allows it.
// An empty area (unknown monitor) keeps the preferred size at the area's origin.
WindowPlacement placeWindow(int width, int height, int minWidth, int minHeight, const ScreenArea& workArea);

}  // namespace helmark
