// The window "main" of a host that finds its runtime: frame, size, place,
// minimum, pointer handling and the window commands, seen from outside.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win32/test_hooks.hpp"
#include "support/pointer_input.hpp"
#include "support/running_host.hpp"
#include "support/test_environment.hpp"
#include "support/top_level_windows.hpp"

namespace helmark::win32::testing {
namespace {

// The window's sizes in logical pixels.
constexpr SIZE kOpening{1440, 900};
constexpr SIZE kMinimum{1180, 760};

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
         "x" + std::to_string(rect.bottom - rect.top);
}

class MainWindow : public ::testing::Test {
 protected:
  RunningHost host;
  HWND window = host.window();

  int physical(int logical) const { return MulDiv(logical, GetDpiForWindow(window), 96); }
  RECT workArea() const {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
  }
  // A drag of the frame: the system's move or size loop runs from the press
  // to the release. Under Wine a press now and then starts no loop (cause not
  // found; the same press again does): such a press is let go and made once more.
  void dragFrame(POINT from, POINT to) {
    bool began = false;
    for (int attempt = 0; attempt < 2 && !began; ++attempt) {
      ASSERT_TRUE(waitForNoCapture(window)) << "the pointer is still held from before";
      pressPrimaryButton(from);
      began = waitForMoveSizeLoop(window, true);
      if (!began) releasePrimaryButton();
    }
    ASSERT_TRUE(began) << "no move or size loop began";
    movePointerInSteps(from, to);
    releasePrimaryButton();
    EXPECT_TRUE(waitForMoveSizeLoop(window, false)) << "the move or size loop did not end";
  }
  bool becomes(const RECT& expected) {
    return waitUntil([&] { return windowRect(window) == expected; }, std::chrono::seconds(10));
  }
};

// Drags made with real pointer input through Wine's own move and size loop.
// Under Wine 8 in Xvfb these flake: the pointer position is mirrored into X and
// back, and a press now and then reaches the host with an earlier position.
// scripts/test-windows.sh runs them only with HELMARK_POINTER_GESTURES=1.
class MainWindowByPointer : public MainWindow {};

TEST_F(MainWindow, OpensFramelessAtItsSizeCentredOnTheWorkArea) {
  const RECT area = workArea();
  const RECT frame = windowRect(window);
  const SIZE size = rectSize(frame);
  ASSERT_LE(physical(kOpening.cx), area.right - area.left) << "the work area is too small for this test";
  ASSERT_LE(physical(kOpening.cy), area.bottom - area.top) << "the work area is too small for this test";
  EXPECT_EQ(size.cx, physical(kOpening.cx));
  EXPECT_EQ(size.cy, physical(kOpening.cy));
  EXPECT_EQ(frame.left, area.left + (area.right - area.left - size.cx) / 2) << describe(frame);
  EXPECT_EQ(frame.top, area.top + (area.bottom - area.top - size.cy) / 2) << describe(frame);

  // No frame of the system's: the content is the whole window. The thick
  // frame stays in the style for the system's resizing, snapping and shadow.
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(rectSize(client).cx, size.cx);
  EXPECT_EQ(rectSize(client).cy, size.cy);
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);

  // Per-monitor DPI aware, which the host takes at run time (its manifest
  // does not say it). Wine tells the awareness without its version.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window)), DPI_AWARENESS_PER_MONITOR_AWARE);
  // Its icons at the sizes the system draws them at for its DPI.
  DWORD_PTR icons = 0;
  SendMessageTimeoutW(window, RegisterWindowMessageW(kTestWindowIconQuery), 0, 0, SMTO_ABORTIFHUNG, 5000, &icons);
  const UINT dpi = GetDpiForWindow(window);
  EXPECT_EQ(LOWORD(icons), GetSystemMetricsForDpi(SM_CXICON, dpi)) << "big icon";
  EXPECT_EQ(HIWORD(icons), GetSystemMetricsForDpi(SM_CXSMICON, dpi)) << "small icon";
}

TEST_F(MainWindowByPointer, EdgesResizeButNeverBelowTheMinimum) {
  const RECT opened = windowRect(window);
  const int minWidth = physical(kMinimum.cx), minHeight = physical(kMinimum.cy);
  // Each row starts from the opening frame: where the edge is grabbed, how
  // far it is pulled, and the frame that follows.
  // Wine's own sizing loop stops a left or top edge one pixel short of the
  // minimum; those rows allow it that pixel, never one below the minimum.
  const struct {
    const char* name;
    POINT grab;
    POINT pull;
    RECT expected;
    int slack = 0;
  } cases[] = {
      {"bottom right corner, a little in",
       {opened.right - 2, opened.bottom - 2},
       {-100, -60},
       {opened.left, opened.top, opened.right - 100, opened.bottom - 60}},
      {"right edge, out",
       {opened.right - 2, (opened.top + opened.bottom) / 2},
       {50, 0},
       {opened.left, opened.top, opened.right + 50, opened.bottom}},
      {"bottom right corner, far in",
       {opened.right - 2, opened.bottom - 2},
       {-900, -700},
       {opened.left, opened.top, opened.left + minWidth, opened.top + minHeight}},
      {"left edge, far in",
       {opened.left + 1, (opened.top + opened.bottom) / 2},
       {700, 0},
       {opened.right - minWidth, opened.top, opened.right, opened.bottom},
       1},
      {"top edge, far down",
       {(opened.left + opened.right) / 2, opened.top + 1},
       {0, 500},
       {opened.left, opened.bottom - minHeight, opened.right, opened.bottom},
       1},
  };
  for (const auto& [name, grab, pull, expected, slack] : cases) {
    SCOPED_TRACE(name);
    SetWindowPos(window, nullptr, opened.left, opened.top, opened.right - opened.left, opened.bottom - opened.top,
                 SWP_NOZORDER);
    ASSERT_TRUE(becomes(opened));
    dragFrame(grab, {grab.x + pull.x, grab.y + pull.y});
    const bool reached = waitUntil(
        [&] {
          const RECT frame = windowRect(window);
          return frame.right == expected.right && frame.bottom == expected.bottom && frame.left <= expected.left &&
                 frame.left >= expected.left - slack && frame.top <= expected.top && frame.top >= expected.top - slack;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(reached) << describe(windowRect(window)) << " instead of " << describe(expected);
  }
}

TEST_F(MainWindow, ItsEdgesResizeItsTitleAreaMovesAndTheRestIsContent) {
  // The window's own answers to the system's hit test, at points of the frame.
  const RECT frame = windowRect(window);
  const int middleX = (frame.left + frame.right) / 2, middleY = (frame.top + frame.bottom) / 2;
  const struct {
    POINT at;
    LRESULT part;
  } cases[] = {
      {{frame.left, frame.top}, HTTOPLEFT},
      {{frame.right - 1, frame.top}, HTTOPRIGHT},
      {{frame.left, frame.bottom - 1}, HTBOTTOMLEFT},
      {{frame.right - 1, frame.bottom - 1}, HTBOTTOMRIGHT},
      {{frame.left + 1, middleY}, HTLEFT},
      {{frame.right - 2, middleY}, HTRIGHT},
      {{middleX, frame.top + 1}, HTTOP},
      {{middleX, frame.bottom - 2}, HTBOTTOM},
      {{middleX, frame.top + physical(16)}, HTCAPTION},
      {{middleX, frame.top + physical(40)}, HTCLIENT},
      {{middleX, middleY}, HTCLIENT},
  };
  for (const auto& [at, part] : cases) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y), SMTO_ABORTIFHUNG, 5000, &answer);
    EXPECT_EQ(static_cast<LRESULT>(answer), part) << at.x << "," << at.y;
  }
}

TEST_F(MainWindow, AProgramCannotSizeItBelowTheMinimumEither) {
  const RECT opened = windowRect(window);
  SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE);
  const RECT expected{opened.left, opened.top, opened.left + physical(kMinimum.cx), opened.top + physical(kMinimum.cy)};
  EXPECT_TRUE(becomes(expected)) << describe(windowRect(window));
}

TEST_F(MainWindowByPointer, TheTitleAreaMovesTheWindowAndTheContentDoesNot) {
  const RECT opened = windowRect(window);
  // Below the title area the press is the page's: nothing moves.
  const POINT content{opened.left + 300, opened.top + physical(200)};
  dragWithPrimaryButton(content, {content.x + 120, content.y + 80});
  // A title-area drag afterwards: the window follows it, and only it.
  const POINT title{opened.left + 300, opened.top + physical(10)};
  dragFrame(title, {title.x + 120, title.y + 80});
  const RECT moved{opened.left + 120, opened.top + 80, opened.right + 120, opened.bottom + 80};
  EXPECT_TRUE(becomes(moved)) << describe(windowRect(window)) << " instead of " << describe(moved);
}

TEST_F(MainWindow, MinimiseMaximiseAndRestoreCommands) {
  const RECT opened = windowRect(window);

  ASSERT_TRUE(host.command("toggleWindowMaximized"));
  EXPECT_TRUE(waitUntil([&] { return IsZoomed(window) != FALSE; }));
  // Maximised, the content covers exactly the work area.
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_TRUE(client == workArea()) << describe(client) << " instead of " << describe(workArea());

  ASSERT_TRUE(host.command("toggleWindowMaximized"));
  EXPECT_TRUE(waitUntil([&] { return !IsZoomed(window); }));
  EXPECT_TRUE(becomes(opened)) << describe(windowRect(window));

  ASSERT_TRUE(host.command("minimizeWindow"));
  EXPECT_TRUE(waitUntil([&] { return IsIconic(window) != FALSE; }));
}

TEST_F(MainWindowByPointer, StartDraggingFollowsTheHeldButton) {
  const RECT opened = windowRect(window);
  // Asked for with no button held: refused, and nothing moves.
  EXPECT_FALSE(host.command("startWindowDrag"));
  EXPECT_NE(host.process().standardError().find("window command startWindowDrag: no mouse button is held"),
            std::string::npos);
  EXPECT_TRUE(windowRect(window) == opened);

  // Asked for while the button is held in the content, as the page asks for
  // it on a press in its drag region: the window follows the pointer.
  const POINT press{opened.left + 400, opened.top + physical(300)};
  pressPrimaryButton(press);
  // The command comes after the content has had the press, as the page's does.
  ASSERT_TRUE(waitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndCapture == window;
  })) << "the content did not take the press";
  ASSERT_TRUE(host.command("startWindowDrag"));
  ASSERT_TRUE(waitForMoveSizeLoop(window, true));
  movePointerInSteps(press, {press.x - 150, press.y + 60});
  releasePrimaryButton();
  EXPECT_TRUE(waitForMoveSizeLoop(window, false));
  const RECT moved{opened.left - 150, opened.top + 60, opened.right - 150, opened.bottom + 60};
  EXPECT_TRUE(becomes(moved)) << describe(windowRect(window)) << " instead of " << describe(moved);
}

TEST_F(MainWindow, ClosingTheWindowEndsTheHostWithStatusZero) {
  ASSERT_TRUE(host.command("closeWindow"));
  EXPECT_EQ(host.process().waitForExit(), 0u);
  EXPECT_EQ(host.process().standardError().find("Failed"), std::string::npos) << host.process().standardError();
}

TEST_F(MainWindow, TheSystemsCloseEndsTheHostWithStatusZero) {
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(host.process().waitForExit(), 0u);
}

}  // namespace
}  // namespace helmark::win32::testing
