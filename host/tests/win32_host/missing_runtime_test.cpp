// The host without the WebView2 runtime, end to end: the task dialog, its
// link handed to the browser while it stays open, and the failed start.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/host_process.hpp"
#include "support/runtime_registry_state.hpp"
#include "support/test_environment.hpp"
#include "support/top_level_windows.hpp"

namespace helmark::win32::testing {
namespace {

constexpr std::wstring_view kDownloadPage = L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// What the dialog says, paragraph by paragraph, as shown (the link's text is
// the download page's address).
constexpr std::wstring_view kShownParagraphs[] = {
    L"Could not find the WebView2 Runtime.",
    L"Make sure it is installed or download it from "
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/",
    L"You may have it installed on another user account, but it is not available for this one.",
};

// The task dialog as Wine builds it: a dialog of static controls, SysLink
// controls for text with links, and buttons.
struct DialogParts {
  std::vector<HWND> links;
  std::vector<HWND> buttons;
  std::vector<HWND> icons;
};

DialogParts partsOf(HWND dialog) {
  DialogParts parts;
  for (HWND child : childWindows(dialog)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = windowClass(child);
    if (kind == WC_LINK) parts.links.push_back(child);
    if (kind == WC_BUTTON) parts.buttons.push_back(child);
    if (kind == WC_STATIC && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) parts.icons.push_back(child);
  }
  return parts;
}

// What is read of a SysLink control in the host's own memory: LM_GETITEM and
// LM_HITTEST carry pointers, which messages between processes do not translate.
class RemoteLinkReader {
 public:
  RemoteLinkReader(HWND link, HANDLE process) : link_(link), process_(process) {
    // LHITTESTINFO holds an LITEM: room for either message.
    remote_ = VirtualAllocEx(process, nullptr, sizeof(LHITTESTINFO), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteLinkReader() {
    if (remote_) VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
  }
  RemoteLinkReader(const RemoteLinkReader&) = delete;
  RemoteLinkReader& operator=(const RemoteLinkReader&) = delete;

  // The link at `index`; none past the last.
  std::optional<LITEM> link(int index) const {
    LITEM item{};
    item.mask = LIF_ITEMINDEX | LIF_URL | LIF_ITEMID;
    item.iLink = index;
    if (!exchange(LM_GETITEM, item)) return std::nullopt;
    return item;
  }

  // Whether a link is under `point` (in the control's client coordinates).
  bool linkAt(POINT point) const {
    LHITTESTINFO hit{};
    hit.pt = point;
    return exchange(LM_HITTEST, hit);
  }

 private:
  template <typename Data>
  bool exchange(UINT message, Data& data) const {
    if (!remote_ || !WriteProcessMemory(process_, remote_, &data, sizeof(data), nullptr)) return false;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(link_, message, 0, reinterpret_cast<LPARAM>(remote_), SMTO_ABORTIFHUNG, 5000, &answer)) {
      return false;
    }
    return ReadProcessMemory(process_, remote_, &data, sizeof(data), nullptr) && answer;
  }

  HWND link_;
  HANDLE process_;
  void* remote_ = nullptr;
};

// A point of the control over its link, found by asking the control along
// rows of its client area; none when no link answers.
std::optional<POINT> pointOnLink(HWND control, const RemoteLinkReader& reader) {
  RECT client{};
  GetClientRect(control, &client);
  for (int y = 1; y < client.bottom; y += 3) {
    for (int x = 1; x < client.right; x += 4) {
      if (reader.linkAt({x, y})) return POINT{x, y};
    }
  }
  return std::nullopt;
}

struct Anchor {
  std::wstring href, text;
};

// The <a href="...">...</a> anchors of a SysLink control's markup.
std::vector<Anchor> anchorsOf(const std::wstring& markup) {
  std::vector<Anchor> anchors;
  for (std::size_t at = markup.find(L"<a "); at != std::wstring::npos; at = markup.find(L"<a ", at + 1)) {
    const std::size_t hrefStart = markup.find(L"href=\"", at);
    const std::size_t tagEnd = markup.find(L'>', at);
    const std::size_t close = markup.find(L"</a>", at);
    if (hrefStart == std::wstring::npos || tagEnd == std::wstring::npos || close == std::wstring::npos) break;
    const std::size_t valueStart = hrefStart + 6;
    const std::size_t valueEnd = markup.find(L'"', valueStart);
    anchors.push_back(
        {markup.substr(valueStart, valueEnd - valueStart), markup.substr(tagEnd + 1, close - tagEnd - 1)});
  }
  return anchors;
}

// The text a SysLink control shows: its markup without the tags.
std::wstring shownText(const std::wstring& markup) {
  std::wstring shown;
  bool inTag = false;
  for (const wchar_t c : markup) {
    if (c == L'<') inTag = true;
    if (!inTag) shown += c;
    if (c == L'>') inTag = false;
  }
  return shown;
}

std::vector<std::wstring> paragraphsOf(const std::wstring& text) {
  std::vector<std::wstring> paragraphs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L"\n\n", start);
    paragraphs.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) return paragraphs;
    start = end + 2;
  }
}

TEST(MissingRuntime, TheDialogExplainsOpensTheDownloadPageAndTheStartFails) {
  RuntimeRegistryState registry;  // no runtime recorded anywhere
  DeleteFileW(openedLogPath().c_str());
  HostProcess host(releaseHostPath());

  HWND dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = findTopLevelWindow(host.id(), L"#32770")) != nullptr; }))
      << "no dialog; standard error: " << host.standardError();

  // A dialog of its own: no owner, and no other window of the host shows.
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  EXPECT_EQ(visibleTopLevelWindows(host.id()), std::vector<HWND>{dialog});
  EXPECT_EQ(windowText(dialog), L"Error");

  const DialogParts parts = partsOf(dialog);
  ASSERT_EQ(parts.links.size(), 1u) << "the content alone, with its link: no footer";
  ASSERT_EQ(parts.icons.size(), 1u);
  EXPECT_NE(SendMessageW(parts.icons.front(), STM_GETICON, 0, 0), 0);

  // The content: three paragraphs, the link inside the second.
  HWND content = parts.links.front();
  const std::wstring markup = windowText(content);
  const std::vector<std::wstring> paragraphs = paragraphsOf(shownText(markup));
  ASSERT_EQ(paragraphs.size(), std::size(kShownParagraphs)) << std::string(markup.begin(), markup.end());
  for (std::size_t i = 0; i < paragraphs.size(); ++i)
    EXPECT_EQ(paragraphs[i], kShownParagraphs[i]) << "paragraph " << i;
  const std::vector<std::wstring> marked = paragraphsOf(markup);
  ASSERT_EQ(marked.size(), 3u);
  const std::vector<Anchor> anchors = anchorsOf(marked[1]);
  ASSERT_EQ(anchors.size(), 1u) << "one link, in the second paragraph";
  EXPECT_EQ(anchors.front().href, kDownloadPage);
  EXPECT_EQ(anchors.front().text, kDownloadPage);

  // The control itself knows that one link, with the download page behind it.
  const RemoteLinkReader reader(content, host.handle());
  const std::optional<LITEM> link = reader.link(0);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(std::wstring(link->szUrl), kDownloadPage);
  EXPECT_FALSE(reader.link(1).has_value()) << "a second link";

  // One button: OK.
  ASSERT_EQ(parts.buttons.size(), 1u);
  EXPECT_EQ(GetDlgCtrlID(parts.buttons.front()), IDOK);
  EXPECT_EQ(windowText(parts.buttons.front()), L"OK");

  // A click on the link hands the page to the browser; the dialog stays.
  // The click is posted to the control at a point over the link: pointer
  // input through Wine's X mirror is not reliable enough for a test (see
  // main_window_test.cpp).
  const std::optional<POINT> onLink = pointOnLink(content, reader);
  ASSERT_TRUE(onLink.has_value()) << "no point of the content is over its link";
  PostMessageW(content, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onLink->x, onLink->y));
  PostMessageW(content, WM_LBUTTONUP, 0, MAKELPARAM(onLink->x, onLink->y));
  std::string opened;
  EXPECT_TRUE(waitUntil([&] { return (opened = readFile(openedLogPath())).find('\n') != std::string::npos; }))
      << "the browser was not started; standard error: " << host.standardError();
  EXPECT_EQ(opened, std::string(kDownloadPage.begin(), kDownloadPage.end()) + "\n");
  EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog));
  EXPECT_TRUE(host.running());

  // OK ends the start: status 101, the reason on standard error, no window.
  PostMessageW(parts.buttons.front(), BM_CLICK, 0, 0);
  EXPECT_EQ(host.waitForExit(), 101u);
  const std::string error = host.standardError();
  EXPECT_NE(error.find("Failed to setup app: "), std::string::npos) << error;
  EXPECT_NE(error.find("WebView2 Runtime is not installed"), std::string::npos) << error;
}

// The loader is what finds the runtime: a program without its loader beside
// it cannot start one, however the runtime is installed.
TEST(MissingRuntime, AProgramWithoutItsLoaderShowsTheDialogAndFails) {
  RuntimeRegistryState registry;
  registry.setUserVersion(L"120.0.2210.91");
  HostProcess host(hostWithoutLoaderPath());

  HWND dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = findTopLevelWindow(host.id(), L"#32770")) != nullptr; }))
      << "no dialog; standard error: " << host.standardError();
  EXPECT_EQ(windowText(dialog), L"Error");
  EXPECT_EQ(visibleTopLevelWindows(host.id()), std::vector<HWND>{dialog});
  const DialogParts parts = partsOf(dialog);
  ASSERT_EQ(parts.buttons.size(), 1u);
  PostMessageW(parts.buttons.front(), BM_CLICK, 0, 0);
  EXPECT_EQ(host.waitForExit(), 101u);
  const std::string error = host.standardError();
  EXPECT_NE(error.find("Failed to setup app: "), std::string::npos) << error;
  EXPECT_NE(error.find("WebView2Loader.dll"), std::string::npos) << error;
}

}  // namespace
}  // namespace helmark::win32::testing
