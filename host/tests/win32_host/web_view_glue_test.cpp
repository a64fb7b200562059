// The web view's glue driven as the WebView2 runtime drives it, through the
// stand-in of the runtime's interfaces: how the view is made, what the
// private origin answers, which page commands run, and what happens to new
// windows, device requests, downloads and crashed processes.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/application_context.hpp"
#include "core/brotli_decompress.hpp"
#include "core/generated_build.hpp"
#include "main/services.hpp"
#include "platform/win32/notifications/unavailable_notifications.hpp"
#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/shell_web_view.hpp"
#include "webview2_standin/controller.hpp"
#include "webview2_standin/environment.hpp"
#include "webview2_standin/web_view.hpp"

namespace helmark::win32 {
namespace {

namespace standin = win32::standin;

constexpr const wchar_t* kShellPage = L"http://shell.helmark.localhost/";
constexpr const wchar_t* kBackOffice = L"https://admin.helmark.test/desk";

class RecordedControls : public WindowControls {
 public:
  CommandResult minimize() override { return done("minimize"); }
  CommandResult toggleMaximize() override { return done("toggleMaximize"); }
  CommandResult close() override { return done("close"); }
  CommandResult startDrag() override { return done("startDrag"); }
  CommandResult show() override { return done("show"); }
  CommandResult unminimize() override { return done("unminimize"); }
  CommandResult focus() override { return done("focus"); }
  bool isResizable() const override { return true; }

  std::vector<std::string> calls;

 private:
  CommandResult done(const char* name) {
    calls.push_back(name);
    return CommandResult(nullptr);
  }
};

struct DevicePromptCall {
  std::string origin;
  MediaRequest request;
  std::function<void(bool)> answer;
};

struct DownloadPromptCall {
  std::wstring name;
  std::function<void(bool)> answer;
};

// One started web view on a window of the test's own, with everything that
// leaves the glue (browser launches, prompts, window commands) recorded.
class WebViewGlue : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::resetRuntime();
    auto built = buildApplicationContext(generatedBuild());
    ASSERT_TRUE(built) << built.error();
    context_ = std::make_unique<ApplicationContext>(std::move(*built));
    builder_.registerService(notificationServiceDefinition());
    builder_.registerService(urlOpenerServiceDefinition());
    window_ = CreateWindowExW(0, L"STATIC", L"glue", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    downloads_ = std::filesystem::temp_directory_path() / ("helmark-glue-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(downloads_);
    std::filesystem::create_directories(downloads_);

    ShellWebViewSetup setup{
        .window = window_,
        .context = context_.get(),
        .builder = &builder_,
        .windowControls = &controls_,
        .notifications = &notifications_,
        .launch =
            [this](const std::wstring& address) {
              launched_.push_back(address);
              return Result<void>();
            },
        .devicePrompt =
            [this](const std::string& origin, const MediaRequest& request, std::function<void(bool)> answer) {
              devicePrompts_.push_back({origin, request, answer});
            },
        .downloadPrompt =
            [this](const std::wstring& name, std::function<void(bool)> answer) {
              downloadPrompts_.push_back({name, answer});
            },
        .downloadsFolder = downloads_.wstring(),
        .userDataFolder = L"C:\\users\\agent\\AppData\\Local\\com.veltrix.helmark.desktop\\WebView2",
    };
    web_ = ShellWebView::start(&standin::createCoreWebView2EnvironmentWithOptions, std::move(setup),
                               [this](Result<void> ready) { ready_ = std::move(ready); });
    ASSERT_TRUE(ready_.has_value());
    ASSERT_TRUE(*ready_) << ready_->error();
    controller_ = standin::Tracked<standin::StandInController>::latest();
    ASSERT_TRUE(controller_);
    view_ = controller_->webView();
  }

  void TearDown() override {
    web_.reset();
    if (window_) DestroyWindow(window_);
    std::error_code ignored;
    std::filesystem::remove_all(downloads_, ignored);
  }

  // The shell page has loaded: answers go to it only from then on.
  void shellPageLoaded() {
    const standin::NavigationStart start = view_->raiseNavigationStarting(kShellPage);
    view_->raiseNavigationCompleted(start.navigationId);
  }

  std::string lastPosted() const {
    const auto& posted = view_->postedMessages();
    return posted.empty() ? std::string() : toUtf8(posted.back().text);
  }

  std::unique_ptr<ApplicationContext> context_;
  HostBuilder builder_;
  HWND window_ = nullptr;
  std::filesystem::path downloads_;
  RecordedControls controls_;
  UnavailableNotifications notifications_;
  std::vector<std::wstring> launched_;
  std::vector<DevicePromptCall> devicePrompts_;
  std::vector<DownloadPromptCall> downloadPrompts_;
  std::optional<Result<void>> ready_;
  std::unique_ptr<ShellWebView> web_;
  ComPtr<standin::StandInController> controller_;
  standin::StandInWebView* view_ = nullptr;
};

TEST_F(WebViewGlue, MakesTheViewInTheProfileOverTheWholeWindowOnTheShellPage) {
  const auto requests = standin::environmentRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().userDataFolder,
            L"C:\\users\\agent\\AppData\\Local\\com.veltrix.helmark.desktop\\WebView2");
  EXPECT_FALSE(requests.front().browserExecutableFolder.has_value()) << "the installed runtime, not a fixed one";

  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_TRUE(EqualRect(&controller_->state().bounds, &client));
  EXPECT_TRUE(controller_->state().isVisible);
  EXPECT_FALSE(controller_->state().allowExternalDrop) << "files dropped on the window reach no page";
  EXPECT_FALSE(view_->settings()->values().isZoomControlEnabled) << "no zoom shortcuts";
  EXPECT_EQ(view_->navigations(), std::vector<std::wstring>{kShellPage});

  // The view follows the window.
  SetWindowPos(window_, nullptr, 0, 0, 1300, 900, SWP_NOMOVE | SWP_NOZORDER);
  web_->fitToWindow();
  GetClientRect(window_, &client);
  EXPECT_TRUE(EqualRect(&controller_->state().bounds, &client));
}

TEST_F(WebViewGlue, ClosingTheViewLetsGoOfEverythingTheRuntimeGaveIt) {
  shellPageLoaded();
  ASSERT_TRUE(view_->raiseWebResourceRequest(kShellPage).answered);
  ASSERT_TRUE(view_->raiseWebMessage(kShellPage, LR"({"id":1,"command":"window|showWindow","args":{"label":"main"}})"));
  view_ = nullptr;
  controller_.Reset();
  web_.reset();
  EXPECT_EQ(standin::liveObjects(), 0u) << "objects of the runtime kept after the view is gone";
}

TEST_F(WebViewGlue, ThePageScriptsComeBeforeTheShellsOwnTheBridgeFirst) {
  const auto& scripts = view_->documentScripts();
  ASSERT_EQ(scripts.size(), 5u);
  EXPECT_NE(scripts[0].script.find(L"chrome.webview"), std::wstring::npos) << "the bridge's side of the channel";
  EXPECT_NE(scripts[0].script.find(L"\"http://shell.helmark.localhost\""), std::wstring::npos)
      << "only in the shell page";
  EXPECT_NE(scripts[1].script.find(L"__HELMARK_HOST__"), std::wstring::npos) << "the bridge client";
  // Then each service's script in the order of registration.
  EXPECT_EQ(toUtf8(scripts[3].script), builder_.services()[0].pageScript);
  EXPECT_EQ(toUtf8(scripts[4].script), builder_.services()[1].pageScript);
}

TEST_F(WebViewGlue, ThePrivateOriginIsAnsweredFromTheEmbeddedAssets) {
  const EmbeddedFile* page = nullptr;
  const EmbeddedFile* script = nullptr;
  for (const EmbeddedFile& file : context_->assets->files) {
    if (file.key == "/index.html") page = &file;
    if (!script && file.key.ends_with(".js")) script = &file;
  }
  ASSERT_TRUE(page && script);
  const auto pageBytes = brotliDecompress(page->compressed);
  const auto scriptBytes = brotliDecompress(script->compressed);
  ASSERT_TRUE(pageBytes && scriptBytes);
  const std::string pageText(pageBytes->begin(), pageBytes->end());
  const std::string scriptText(scriptBytes->begin(), scriptBytes->end());

  struct Case {
    std::wstring uri;
    const std::string* body;
    std::wstring type;
  };
  const std::vector<Case> cases = {
      {L"http://shell.helmark.localhost/", &pageText, L"text/html"},
      {L"http://shell.helmark.localhost/index.html", &pageText, L"text/html"},
      {L"http://shell.helmark.localhost/index", &pageText, L"text/html"},
      {L"http://shell.helmark.localhost/index.html/", &pageText, L"text/html"},
      {L"http://shell.helmark.localhost/assets/not-built.js", &pageText, L"text/html"},
      {L"http://shell.helmark.localhost/favicon.ico?x=1", &pageText, L"text/html"},
      {L"http://shell.helmark.localhost" + toUtf16(script->key), &scriptText, L"text/javascript"},
  };
  for (const auto& c : cases) {
    const standin::WebResourceOutcome outcome = view_->raiseWebResourceRequest(c.uri);
    ASSERT_TRUE(outcome.raised) << toUtf8(c.uri);
    ASSERT_TRUE(outcome.answered) << toUtf8(c.uri);
    EXPECT_EQ(outcome.status, 200) << toUtf8(c.uri);
    EXPECT_TRUE(outcome.body == *c.body) << toUtf8(c.uri) << ": " << outcome.body.size() << " bytes";
    const std::wstring* type = outcome.header(L"Content-Type");
    ASSERT_TRUE(type) << toUtf8(c.uri);
    EXPECT_EQ(*type, c.type) << toUtf8(c.uri);
    const std::wstring* policy = outcome.header(L"Content-Security-Policy");
    if (c.type != L"text/html") {
      EXPECT_FALSE(policy) << toUtf8(c.uri) << ": a policy header on a script";
      continue;
    }
    ASSERT_TRUE(policy) << toUtf8(c.uri);
    EXPECT_NE(policy->find(L"default-src 'self'"), std::wstring::npos);
    EXPECT_NE(policy->find(L"script-src 'self' 'sha256-"), std::wstring::npos) << toUtf8(*policy);
    EXPECT_NE(policy->find(L"style-src 'self' 'unsafe-inline'"), std::wstring::npos);
  }

  // Addresses elsewhere go to the network; the filter's pattern alone is not the rule.
  for (const wchar_t* elsewhere : {L"https://admin.helmark.test/", L"http://shell.helmark.localhost.evil.test/",
                                   L"http://shell.helmark.localhost:8080/"}) {
    EXPECT_FALSE(view_->raiseWebResourceRequest(elsewhere).answered) << toUtf8(elsewhere);
  }
}

TEST_F(WebViewGlue, OnlyTheShellPageHasItsCommandsCarriedOut) {
  shellPageLoaded();
  const std::wstring minimize = LR"({"id":7,"command":"window|minimizeWindow","args":{"label":"main"}})";

  ASSERT_TRUE(view_->raiseWebMessage(kShellPage, minimize));
  EXPECT_EQ(controls_.calls, std::vector<std::string>{"minimize"});
  EXPECT_EQ(lastPosted(), R"({"answer":{"ok":true,"value":null},"id":7})");

  // The same from the framed back office, or any other sender, is refused.
  for (const wchar_t* sender : {kBackOffice, L"http://shell.helmark.localhost.evil.test/", L"about:blank", L""}) {
    ASSERT_TRUE(view_->raiseWebMessage(sender, minimize));
    EXPECT_EQ(lastPosted(),
              R"({"answer":{"error":"Command window|minimizeWindow not allowed by ACL","ok":false},"id":7})")
        << toUtf8(sender);
  }
  EXPECT_EQ(controls_.calls.size(), 1u);

  // The URL opener's scope holds for the shell page too.
  ASSERT_TRUE(view_->raiseWebMessage(kShellPage,
                                     LR"({"id":8,"command":"opener|openExternalUrl","args":{"url":"file:///C:/x"}})"));
  EXPECT_EQ(lastPosted(), R"({"answer":{"error":"Not allowed to open url file:///C:/x","ok":false},"id":8})");
  ASSERT_TRUE(view_->raiseWebMessage(
      kShellPage, LR"({"id":9,"command":"opener|openExternalUrl","args":{"url":"https://www.helmark.test/"}})"));
  EXPECT_EQ(lastPosted(), R"({"answer":{"ok":true,"value":null},"id":9})");
  EXPECT_EQ(launched_, std::vector<std::wstring>{L"https://www.helmark.test/"});

  // Messages without an id, or not a text, have nobody to answer.
  const std::size_t posted = view_->postedMessages().size();
  view_->raiseWebMessage(kShellPage, LR"({"command":"window|closeWindow"})");
  view_->raiseWebMessage(kShellPage, LR"({"id":"1","command":"window|closeWindow"})");
  view_->raiseWebMessage(kShellPage, L"not json");
  view_->raiseWebMessageAsJson(kShellPage, LR"({"id":1,"command":"window|closeWindow"})");
  EXPECT_EQ(view_->postedMessages().size(), posted);
  EXPECT_EQ(controls_.calls.size(), 1u);
}

TEST_F(WebViewGlue, AnswersGoOnlyToTheShellPage) {
  // Once the top document is elsewhere, a late answer is not posted to it.
  const standin::NavigationStart away = view_->raiseNavigationStarting(kBackOffice);
  view_->raiseNavigationCompleted(away.navigationId);
  ASSERT_TRUE(
      view_->raiseWebMessage(kShellPage, LR"({"id":2,"command":"window|focusWindow","args":{"label":"main"}})"));
  EXPECT_TRUE(view_->postedMessages().empty());
  shellPageLoaded();
  ASSERT_TRUE(
      view_->raiseWebMessage(kShellPage, LR"({"id":3,"command":"window|focusWindow","args":{"label":"main"}})"));
  EXPECT_EQ(lastPosted(), R"({"answer":{"ok":true,"value":null},"id":3})");
}

TEST_F(WebViewGlue, NewWindowsNeverOpenWebAddressesInScopeGoToTheBrowser) {
  struct Case {
    const wchar_t* uri;
    bool toBrowser;
  };
  const std::vector<Case> cases = {
      {L"https://help.helmark.test/article", true},
      {L"http://example.com/", true},
      {L"mailto:agent@helmark.test", false},
      {L"file:///C:/Windows/system32/calc.exe", false},
      {L"javascript:alert(1)", false},
      {L"about:blank", false},
  };
  for (const auto& c : cases) {
    launched_.clear();
    const standin::NewWindowOutcome outcome = view_->raiseNewWindowRequested(c.uri);
    EXPECT_TRUE(outcome.handled) << toUtf8(c.uri);
    EXPECT_FALSE(outcome.newWindowSet) << toUtf8(c.uri);
    EXPECT_EQ(launched_.size(), c.toBrowser ? 1u : 0u) << toUtf8(c.uri);
    if (c.toBrowser && !launched_.empty()) EXPECT_EQ(launched_.front(), c.uri);
  }
}

TEST_F(WebViewGlue, DevicesOnlyForTheTrustedBackOfficeAfterTheAgentSaidYes) {
  // Answered outright: other sites and other permissions refused; reading
  // the clipboard allowed to the back office on the agent's action only.
  struct Outright {
    const wchar_t* uri;
    COREWEBVIEW2_PERMISSION_KIND kind;
    bool userInitiated;
    COREWEBVIEW2_PERMISSION_STATE state;
  };
  constexpr auto kDeny = COREWEBVIEW2_PERMISSION_STATE_DENY;
  for (const Outright& r :
       {Outright{L"https://evil.test/", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, true, kDeny},
        Outright{L"http://admin.helmark.test/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, true, kDeny},
        Outright{kBackOffice, COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, true, kDeny},
        Outright{kBackOffice, COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, true, COREWEBVIEW2_PERMISSION_STATE_ALLOW},
        Outright{kBackOffice, COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, false, kDeny},
        Outright{L"https://evil.test/", COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, true, kDeny},
        Outright{kBackOffice, COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, true, kDeny}}) {
    const auto event = view_->raisePermissionRequested(r.uri, r.kind, r.userInitiated);
    EXPECT_TRUE(event->settled()) << toUtf8(r.uri);
    EXPECT_EQ(event->state(), r.state) << toUtf8(r.uri) << " kind " << r.kind << " user " << r.userInitiated;
  }
  EXPECT_TRUE(devicePrompts_.empty());

  // The microphone for the back office: the agent is asked, the request waits.
  const auto microphone = view_->raisePermissionRequested(kBackOffice, COREWEBVIEW2_PERMISSION_KIND_MICROPHONE);
  ASSERT_EQ(devicePrompts_.size(), 1u);
  EXPECT_EQ(devicePrompts_[0].origin, "https://admin.helmark.test");
  EXPECT_TRUE(devicePrompts_[0].request.audio);
  EXPECT_TRUE(microphone->deferralPending());
  // While the agent is asked, a second request is refused, not stacked.
  const auto camera = view_->raisePermissionRequested(kBackOffice, COREWEBVIEW2_PERMISSION_KIND_CAMERA);
  EXPECT_EQ(camera->state(), COREWEBVIEW2_PERMISSION_STATE_DENY);
  EXPECT_EQ(devicePrompts_.size(), 1u);

  devicePrompts_[0].answer(true);
  EXPECT_TRUE(microphone->settled());
  EXPECT_EQ(microphone->state(), COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  // Asked once per run: the same request is allowed without asking again.
  const auto again = view_->raisePermissionRequested(kBackOffice, COREWEBVIEW2_PERMISSION_KIND_MICROPHONE);
  EXPECT_EQ(again->state(), COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  EXPECT_EQ(devicePrompts_.size(), 1u);

  // A "no" holds too.
  const auto camera2 = view_->raisePermissionRequested(kBackOffice, COREWEBVIEW2_PERMISSION_KIND_CAMERA);
  ASSERT_EQ(devicePrompts_.size(), 2u);
  devicePrompts_[1].answer(false);
  EXPECT_EQ(camera2->state(), COREWEBVIEW2_PERMISSION_STATE_DENY);
}

TEST_F(WebViewGlue, DownloadsGoToTheDownloadsFolderUnderAFreeSafeNameOnceAgreed) {
  std::ofstream(downloads_ / "report.txt") << "an earlier download";

  const auto report = view_->raiseDownloadStarting(L"https://admin.helmark.test/r", L"C:\\Temp\\report.txt");
  ASSERT_EQ(downloadPrompts_.size(), 1u);
  EXPECT_EQ(downloadPrompts_[0].name, L"report.txt");
  EXPECT_TRUE(report->deferralPending()) << "nothing is written before the agent agrees";
  // A second download while the agent is asked is cancelled.
  const auto second = view_->raiseDownloadStarting(L"https://admin.helmark.test/s", L"C:\\Temp\\s.txt");
  EXPECT_TRUE(second->outcome().cancel);
  EXPECT_EQ(downloadPrompts_.size(), 1u);

  downloadPrompts_[0].answer(true);
  standin::DownloadOutcome outcome = report->outcome();
  EXPECT_TRUE(outcome.settled);
  EXPECT_FALSE(outcome.cancel);
  EXPECT_EQ(std::filesystem::path(outcome.resultFilePath), downloads_ / "report (1).txt")
      << "the earlier file keeps its place";

  // A name meant to climb out of the folder or disguise its type is made plain
  // (the text-direction control that would show "exe.txt" goes).
  const auto sneaky =
      view_->raiseDownloadStarting(L"https://admin.helmark.test/x", L"C:\\Temp\\..\\..\\invoice\u202Etxt.exe");
  ASSERT_EQ(downloadPrompts_.size(), 2u);
  EXPECT_EQ(downloadPrompts_[1].name, L"invoice_txt.exe");
  downloadPrompts_[1].answer(true);
  EXPECT_EQ(std::filesystem::path(sneaky->outcome().resultFilePath), downloads_ / "invoice_txt.exe");

  // Declined: cancelled.
  const auto declined = view_->raiseDownloadStarting(L"https://admin.helmark.test/d", L"C:\\Temp\\d.zip");
  ASSERT_EQ(downloadPrompts_.size(), 3u);
  downloadPrompts_[2].answer(false);
  EXPECT_TRUE(declined->outcome().cancel);
}

TEST_F(WebViewGlue, ACrashedPageIsReloadedWithinTheBudgetThenLeft) {
  const std::size_t before = view_->navigations().size();
  // A frame's renderer or a utility process leaves the page the agent sees.
  view_->raiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED);
  view_->raiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED);
  EXPECT_EQ(view_->navigations().size(), before);

  for (int crash = 1; crash <= 3; ++crash) {
    view_->raiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    ASSERT_EQ(view_->navigations().size(), before + crash) << "crash " << crash;
    EXPECT_EQ(view_->navigations().back(), kShellPage);
  }
  // The fourth within the minute: no more reloads.
  view_->raiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  EXPECT_EQ(view_->navigations().size(), before + 3);
}

}  // namespace
}  // namespace helmark::win32
