/*
 * Decides what happens to a download the page starts: it is held back while the agent is asked,
 * then saved under a free name or cancelled. The event handler passes the suggested path through
 * the name helpers, takes a deferral and returns; the prompt's answer later finishes the same
 * request. Handler and pending answer share one state object, whose flag lets a single prompt be
 * open at a time.
 */
#include "platform/win32/web_view/download_requests.hpp"

#include <commctrl.h>
#include <shlobj.h>

#include <iostream>
#include <memory>

#include "core/download_names.hpp"
#include "core/log_text.hpp"
#include "platform/win32/text/utf16.hpp"
#include "platform/win32/web_view/com_callback.hpp"
#include "platform/win32/window/question_dialog.hpp"

namespace helmark::win32 {
namespace {

// The suggested path's last part; the runtime derives it from the server's
// or the page's suggestion.
std::string suggestedName(const std::wstring& path) {
  // Either separator counts: "C:\tmp/report.pdf" gives "report.pdf". A path without one is taken
  // whole, and one ending in a separator gives an empty name.
  const std::size_t slash = path.find_last_of(L"\\/");
  return toUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The first numbered name that no file in the folder has.
std::optional<std::wstring> freePath(const std::wstring& folder, const std::string& name) {
  // Numbers run from 0 to kNumberedDownloadNames - 1; when each of those names is taken the result
  // is empty, which the caller treats as a refusal.
  for (unsigned number = 0; number < kNumberedDownloadNames; ++number) {
    std::wstring path = folder + L"\\" + toUtf16(numberedDownloadName(name, number));
    if (!fileExists(path)) return path;
  }
  return std::nullopt;
}

// Shared by the event handler and by answers still pending, so it outlives handleDownloads.
struct DownloadState {
  std::wstring folder;
  DownloadPrompt prompt;
  bool promptOpen = false;
};

HRESULT starting(const std::shared_ptr<DownloadState>& state, ICoreWebView2DownloadStartingEventArgs* args) {
  CoTaskText suggested;
  args->get_ResultFilePath(suggested.out());
  const std::string name = safeDownloadName(suggestedName(suggested.get()));
  if (state->promptOpen) {
    std::cerr << "download refused (another waits for the agent): " << textForLog(name) << std::endl;
    return args->put_Cancel(TRUE);
  }
  // The deferral keeps the download undecided after this handler returns; without one the answer
  // would come too late, so the download is cancelled.
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(&deferral)) || !deferral) return args->put_Cancel(TRUE);
  // Set before the prompt is called: a prompt that answered at once would otherwise have its reset
  // overwritten, and later downloads would all be refused.
  state->promptOpen = true;
  ComPtr<ICoreWebView2DownloadStartingEventArgs> kept(args);
  state->prompt(toUtf16(name), [state, kept, deferral, name](bool accepted) {
    state->promptOpen = false;
    // The free name is looked up after the answer, so files that appeared while the question was
    // open are taken into account.
    const std::optional<std::wstring> path = accepted ? freePath(state->folder, name) : std::nullopt;
    if (!path) {
      std::cerr << "download refused (" << (accepted ? "no free name" : "declined by the agent")
                << "): " << textForLog(name) << std::endl;
      kept->put_Cancel(TRUE);
    } else {
      kept->put_ResultFilePath(path->c_str());
    }
    // Needed after acceptance and refusal alike, and after the result is set: the runtime holds
    // the download until the deferral completes.
    deferral->Complete();
  });
  return S_OK;
}

}  // namespace

void handleDownloads(ICoreWebView2* view, std::wstring folder, DownloadPrompt prompt) {
  const ComPtr<ICoreWebView2_4> downloads = queryInterface<ICoreWebView2_4>(view, IID_ICoreWebView2_4);
  if (!downloads) return;  // a runtime without the event keeps its own rules
  auto state = std::make_shared<DownloadState>(DownloadState{std::move(folder), std::move(prompt)});
  EventRegistrationToken token;
  downloads->add_DownloadStarting(
      makeCallback<ICoreWebView2DownloadStartingEventHandler>(
          IID_ICoreWebView2DownloadStartingEventHandler,
          [state](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) { return starting(state, args); })
          .Get(),
      &token);
}

Result<std::wstring> downloadsFolder() {
  PWSTR path = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &path);
  // The text is copied before its buffer is freed; the buffer is freed on failure too, where a
  // null pointer does no harm.
  std::wstring folder = SUCCEEDED(found) && path ? path : L"";
  CoTaskMemFree(path);
  if (folder.empty()) return Failure("the Downloads folder is unknown");
  return folder;
}

DownloadPrompt taskDialogDownloadPrompt(HWND owner) {
  return [owner](const std::wstring& name, std::function<void(bool)> answer) {
    askLater(owner,
             {.title = L"下载",
              .instruction = L"保存下载的文件“" + name + L"”？",
              .detail = L"文件将保存到“下载”文件夹。",
              .refuseLabel = L"取消",
              .acceptLabel = L"保存",
              .icon = TD_INFORMATION_ICON},
             std::move(answer));
  };
}

}  // namespace helmark::win32
