#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win32/window/dpi_scaling.hpp"
#include "platform/win32/window/frame_hit_test.hpp"

namespace helmark::win32 {
namespace {

TEST(FrameHitTest, EdgesResizeTheTitleAreaMovesTheRestIsContent) {
  const FrameMetrics frame{.width = 1000, .height = 600, .border = 8, .titleAreaHeight = 32, .maximized = false};
  const struct {
    int x, y;
    FramePart part;
  } cases[] = {
      {0, 0, FramePart::TopLeft},         {999, 0, FramePart::TopRight},  {0, 599, FramePart::BottomLeft},
      {999, 599, FramePart::BottomRight}, {7, 300, FramePart::Left},      {992, 300, FramePart::Right},
      {500, 7, FramePart::Top},           {500, 592, FramePart::Bottom},  {8, 8, FramePart::TitleArea},
      {500, 31, FramePart::TitleArea},    {500, 32, FramePart::Client},   {991, 591, FramePart::Client},
      {-1, 300, FramePart::Client},       {1000, 300, FramePart::Client},
  };
  for (const auto& [x, y, part] : cases) EXPECT_EQ(framePartAt(x, y, frame), part) << x << "," << y;
}

TEST(FrameHitTest, AMaximisedWindowHasNoEdges) {
  const FrameMetrics frame{.width = 1000, .height = 600, .border = 8, .titleAreaHeight = 32, .maximized = true};
  EXPECT_EQ(framePartAt(0, 0, frame), FramePart::TitleArea);
  EXPECT_EQ(framePartAt(0, 300, frame), FramePart::Client);
  EXPECT_EQ(framePartAt(999, 599, frame), FramePart::Client);
}

TEST(DpiScaling, LogicalPixelsScaleWithTheDpiRoundedToTheNearest) {
  const struct {
    int logical;
    unsigned dpi;
    int physical;
  } cases[] = {
      {1440, 96, 1440}, {1440, 120, 1800}, {1440, 144, 2160}, {1440, 192, 2880},
      {760, 120, 950},  {1, 120, 1},       {3, 120, 4},       {0, 144, 0},
  };
  for (const auto& [logical, dpi, physical] : cases) {
    EXPECT_EQ(physicalPixels(logical, dpi), physical) << logical << " at " << dpi;
  }
}

TEST(DpiScaling, TheWindowIsScaledBeforeItIsFittedToTheWorkArea) {
  WindowDefinition definition;  // 1440 x 900, at least 1180 x 760
  const struct {
    ScreenArea workArea;
    unsigned dpi;
    ScreenArea frame;
    int minWidth, minHeight;
  } cases[] = {
      // Room enough: the scaled size, centred.
      {{0, 0, 1920, 1040}, 96, {240, 70, 1440, 900}, 1180, 760},
      {{0, 0, 3840, 2120}, 192, {480, 160, 2880, 1800}, 2360, 1520},
      // A second monitor to the left, its work area under a top task bar.
      {{-1920, 40, 1920, 1040}, 96, {-1680, 110, 1440, 900}, 1180, 760},
      // Scaled up past the area: fitted down to it, the minimum with it.
      {{0, 0, 1920, 1040}, 144, {0, 0, 1920, 1040}, 1770, 1040},
  };
  for (const auto& [workArea, dpi, frame, minWidth, minHeight] : cases) {
    const WindowPlacement placement = placeOnMonitor(definition, workArea, dpi);
    EXPECT_EQ(placement.frame.x, frame.x) << dpi;
    EXPECT_EQ(placement.frame.y, frame.y) << dpi;
    EXPECT_EQ(placement.frame.width, frame.width) << dpi;
    EXPECT_EQ(placement.frame.height, frame.height) << dpi;
    EXPECT_EQ(placement.minWidth, minWidth) << dpi;
    EXPECT_EQ(placement.minHeight, minHeight) << dpi;
  }
}

TEST(DpiScaling, TheProcessTakesTheBestPerMonitorAwarenessTheSystemHas) {
  using Version = DpiAwarenessCalls::PerMonitor;
  // What the system answers each version (no answer: it takes it), and the
  // calls made, in order.
  const struct {
    const char* name;
    std::map<Version, unsigned long> refusals;
    std::vector<std::string> calls;
  } cases[] = {
      {"version 2 taken", {}, {"version 2"}},
      {"no version 2", {{Version::Version2, ERROR_INVALID_PARAMETER}}, {"version 2", "version 1"}},
      {"neither version",
       {{Version::Version2, ERROR_INVALID_PARAMETER}, {Version::Version1, ERROR_INVALID_PARAMETER}},
       {"version 2", "version 1", "system"}},
      {"an awareness already set", {{Version::Version2, ERROR_ACCESS_DENIED}}, {"version 2"}},
      {"no version 2 and an awareness already set",
       {{Version::Version2, ERROR_INVALID_PARAMETER}, {Version::Version1, ERROR_ACCESS_DENIED}},
       {"version 2", "version 1"}},
  };
  for (const auto& [name, refusals, expected] : cases) {
    std::vector<std::string> calls;
    takePerMonitorDpiAwareness({
        .setPerMonitor = [&](Version version) -> unsigned long {
          calls.push_back(version == Version::Version2 ? "version 2" : "version 1");
          const auto refused = refusals.find(version);
          return refused == refusals.end() ? ERROR_SUCCESS : refused->second;
        },
        .setSystemAware = [&] { calls.push_back("system"); },
    });
    EXPECT_EQ(calls, expected) << name;
  }
}

}  // namespace
}  // namespace helmark::win32
