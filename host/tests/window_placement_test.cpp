#include <gtest/gtest.h>

#include "core/window_placement.hpp"

using namespace helmark;

namespace {

struct Case {
  const char* name;
  ScreenArea workArea;
  ScreenArea frame;
  int minWidth;
  int minHeight;
};

class WindowPlacementTest : public testing::TestWithParam<Case> {};

TEST_P(WindowPlacementTest, FitsAndCentresOnTheWorkArea) {
  const Case& c = GetParam();
  const WindowPlacement placement = placeWindow(1440, 900, 1180, 760, c.workArea);
  EXPECT_EQ(placement.frame.x, c.frame.x);
  EXPECT_EQ(placement.frame.y, c.frame.y);
  EXPECT_EQ(placement.frame.width, c.frame.width);
  EXPECT_EQ(placement.frame.height, c.frame.height);
  EXPECT_EQ(placement.minWidth, c.minWidth);
  EXPECT_EQ(placement.minHeight, c.minHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowPlacementTest,
    testing::Values(Case{"FullHd", {0, 0, 1920, 1080}, {240, 90, 1440, 900}, 1180, 760},
                    Case{"FullHdUnderATopPanel", {0, 32, 1920, 1048}, {240, 106, 1440, 900}, 1180, 760},
                    Case{"SecondMonitorToTheRight", {1920, 0, 1280, 1024}, {1920, 62, 1280, 900}, 1180, 760},
                    // A scale of 2 on 1920 x 1080 leaves 960 x 540 logical pixels.
                    Case{"FullHdAtScaleTwo", {0, 0, 960, 540}, {0, 0, 960, 540}, 960, 540},
                    Case{"JustTheMinimum", {0, 0, 1180, 760}, {0, 0, 1180, 760}, 1180, 760},
                    Case{"WiderThanHigh", {0, 0, 2560, 800}, {560, 0, 1440, 800}, 1180, 760},
                    Case{"UnknownMonitor", {0, 0, 0, 0}, {0, 0, 1440, 900}, 1180, 760}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
