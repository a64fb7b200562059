#include "core/window_placement.hpp"

#include <algorithm>

namespace helmark {

WindowPlacement placeWindow(int width, int height, int minWidth, int minHeight, const ScreenArea& workArea) {
  WindowPlacement placement;
  if (workArea.width <= 0 || workArea.height <= 0) {
    placement.frame = {workArea.x, workArea.y, width, height};
    placement.minWidth = minWidth;
    placement.minHeight = minHeight;
    return placement;
  }
  placement.minWidth = std::min(minWidth, workArea.width);
  placement.minHeight = std::min(minHeight, workArea.height);
  const int fittedWidth = std::max(std::min(width, workArea.width), placement.minWidth);
  const int fittedHeight = std::max(std::min(height, workArea.height), placement.minHeight);
  placement.frame = {workArea.x + (workArea.width - fittedWidth) / 2, workArea.y + (workArea.height - fittedHeight) / 2,
                     fittedWidth, fittedHeight};
  return placement;
}

}  // namespace helmark
