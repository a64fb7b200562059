#include "platform/win32/window/main_window.hpp"

#include <dwmapi.h>
#include <windowsx.h>

#include "platform/win32/text/utf16.hpp"
#include "platform/win32/window/dpi_scaling.hpp"
#include "platform/win32/window/frame_hit_test.hpp"

namespace helmark::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"HelmarkMainWindow";
// The icon group's number in resources/host.rc.in.
const wchar_t* const kIconResource = MAKEINTRESOURCEW(32512);
// The strip along the top that moves the window, until the shell page's own
// drag region comes with the web view.
constexpr int kTitleAreaLogicalHeight = 32;

ScreenArea workAreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return {};
  const RECT& area = info.rcWork;
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

// The system's resizing band of a sizable frame at this DPI.
int resizeBorder(unsigned dpi) {
  return GetSystemMetricsForDpi(SM_CXSIZEFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

LRESULT hitTestCode(FramePart part) {
  switch (part) {
    case FramePart::TitleArea:
      return HTCAPTION;
    case FramePart::Left:
      return HTLEFT;
    case FramePart::Right:
      return HTRIGHT;
    case FramePart::Top:
      return HTTOP;
    case FramePart::Bottom:
      return HTBOTTOM;
    case FramePart::TopLeft:
      return HTTOPLEFT;
    case FramePart::TopRight:
      return HTTOPRIGHT;
    case FramePart::BottomLeft:
      return HTBOTTOMLEFT;
    case FramePart::BottomRight:
      return HTBOTTOMRIGHT;
    case FramePart::Client:
      break;
  }
  return HTCLIENT;
}

Result<void> registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  if (GetClassInfoExW(instance, kWindowClass, &windowClass)) return {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The class's icons for whatever asks the class rather than the window.
  windowClass.hIcon =
      static_cast<HICON>(LoadImageW(instance, kIconResource, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(
      instance, kIconResource, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&windowClass)) {
    return Failure("the window class could not be registered (error " + std::to_string(GetLastError()) + ")");
  }
  return {};
}

}  // namespace

MainWindow::MainWindow(const WindowDefinition& definition, HINSTANCE instance, MessageHook hook)
    : definition_(definition), instance_(instance), hook_(std::move(hook)) {}

Result<std::unique_ptr<MainWindow>> MainWindow::create(const WindowDefinition& definition, HINSTANCE instance,
                                                       MessageHook hook) {
  // Before any window: a window keeps the awareness it was made with.
  takePerMonitorDpiAwareness();
  if (Result<void> registered = registerWindowClass(instance, &MainWindow::procedure); !registered) {
    return Failure(registered.error());
  }
  std::unique_ptr<MainWindow> window(new MainWindow(definition, instance, std::move(hook)));
  // Made hidden on the monitor under the pointer, so that the window has that
  // monitor's DPI before it is sized and placed.
  POINT cursor{};
  GetCursorPos(&cursor);
  const ScreenArea area = workAreaOf(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY));
  // The caption and thick frame stay in the style for the system's snapping,
  // animations and shadow; WM_NCCALCSIZE takes their visible frame away.
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!definition.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  const std::wstring title = toUtf16(definition.title);
  HWND handle = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, title.c_str(), style, area.x, area.y, 1, 1, nullptr,
                                nullptr, instance, window.get());
  if (!handle) {
    return Failure("the window could not be created (error " + std::to_string(GetLastError()) + ")");
  }
  window->placeOnItsMonitor();
  window->loadIcons();
  return window;
}

MainWindow::~MainWindow() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

void MainWindow::show() {
  ShowWindow(window_, definition_.visible ? SW_SHOWNORMAL : SW_HIDE);
  if (definition_.focus) SetForegroundWindow(window_);
}

void MainWindow::placeOnItsMonitor() {
  const unsigned dpi = GetDpiForWindow(window_);
  const WindowPlacement placement =
      placeOnMonitor(definition_, workAreaOf(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY)), dpi);
  RECT current{};
  GetWindowRect(window_, &current);
  const ScreenArea& frame = placement.frame;
  const int x = definition_.center ? frame.x : current.left;
  const int y = definition_.center ? frame.y : current.top;
  SetWindowPos(window_, nullptr, x, y, frame.width, frame.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void MainWindow::loadIcons() {
  const unsigned dpi = GetDpiForWindow(window_);
  const auto load = [&](int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(instance_, kIconResource, IMAGE_ICON, GetSystemMetricsForDpi(widthMetric, dpi),
                                         GetSystemMetricsForDpi(heightMetric, dpi), 0));
  };
  HICON big = load(SM_CXICON, SM_CYICON);
  HICON small = load(SM_CXSMICON, SM_CYSMICON);
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
  bigIcon_ = big;
  smallIcon_ = small;
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    self->commands_ = Win32WindowCommands(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // WM_GETMINMAXINFO comes before WM_NCCREATE, and the window outlives nothing
  // of ours after WM_NCDESTROY.
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (self->hook_) {
    if (const std::optional<LRESULT> answered = self->hook_(window, message, wParam, lParam, self->commands_)) {
      return *answered;
    }
  }
  return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_;
  switch (message) {
    case WM_CREATE: {
      // A one-pixel frame extended into the client area keeps the system's
      // shadow around the frameless window.
      const MARGINS margins{0, 0, 1, 0};
      DwmExtendFrameIntoClientArea(window_, &margins);
      return 0;
    }
    case WM_NCCALCSIZE:
      if (wParam) {
        // No visible frame: the client area is the whole window, except that a
        // maximised window overhangs the monitor by its frame.
        if (IsZoomed(window_)) {
          const int inset = resizeBorder(GetDpiForWindow(window_));
          RECT& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
          InflateRect(&client, -inset, -inset);
        }
        return 0;
      }
      break;
    case WM_NCACTIVATE:
      // Keeps the system from painting a caption over the content on activation.
      return DefWindowProcW(window_, message, wParam, -1);
    case WM_NCHITTEST: {
      RECT frame{};
      GetWindowRect(window_, &frame);
      const unsigned dpi = GetDpiForWindow(window_);
      const FrameMetrics metrics{frame.right - frame.left, frame.bottom - frame.top,
                                 definition_.resizable ? resizeBorder(dpi) : 0,
                                 physicalPixels(kTitleAreaLogicalHeight, dpi), IsZoomed(window_) != FALSE};
      return hitTestCode(framePartAt(GET_X_LPARAM(lParam) - frame.left, GET_Y_LPARAM(lParam) - frame.top, metrics));
    }
    // The content keeps the pointer while its button is held, as the web view
    // will: a drag that leaves the window still ends here.
    case WM_LBUTTONDOWN:
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_GETMINMAXINFO: {
      const unsigned dpi = GetDpiForWindow(window_);
      const WindowPlacement placement =
          placeOnMonitor(definition_, workAreaOf(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)), dpi);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {placement.minWidth, placement.minHeight};
      return 0;
    }
    case WM_DPICHANGED: {
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      loadIcons();
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace helmark::win32
