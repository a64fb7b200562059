// Stands in for the runtime's environment and the loader's entry points.
#include "webview2_standin/environment.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "webview2_standin/controller.hpp"
#include "webview2_standin/web_resource.hpp"
#include "webview2_standin/web_view.hpp"

namespace helmark::win32::standin {
namespace {

// Answers the loader's two entry points and the environment object from one process-wide record of
// configured answers, create calls and version queries. A create call notes its arguments in the
// record, then either fails on the spot or passes its result to the completion handler through
// deliverCompletion. That runs the handler at once or posts it to a window of the calling thread,
// which then has to pump messages. The environment creates controllers by the same route. The
// entry points release the mutex before a handler runs, because the handler may call back into
// these functions.
struct RuntimeRecord {
  std::mutex mutex;
  RuntimeSetup setup;
  std::vector<EnvironmentRequest> requests;
  std::size_t versionQueries = 0;
};

RuntimeRecord& runtimeRecord() {
  static RuntimeRecord record;
  return record;
}

const HRESULT kNoRuntimeInstalled = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// Keeps a null argument apart from an empty one: null gives nullopt, an empty string gives a
// present but empty value. The test comes first because std::wstring cannot be built from null.
std::optional<std::wstring> optionalText(PCWSTR text) {
  return text ? std::optional<std::wstring>(text) : std::nullopt;
}

std::wstring optionText(HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*read)(LPWSTR*),
                        ICoreWebView2EnvironmentOptions* options) {
  LPWSTR text = nullptr;
  std::wstring value;
  if (SUCCEEDED((options->*read)(&text)) && text) value = text;
  // The getter allocates with the COM task allocator and the caller owns the result. Freeing null
  // does nothing, so a failed read needs no branch and leaves value empty.
  CoTaskMemFree(text);
  return value;
}

// Completions posted to a thread run from a message-only window of its own.
constexpr UINT kRunCompletionMessage = WM_APP + 0x2F1;
constexpr const wchar_t* kCompletionWindowClass = L"HelmarkWebView2StandInCompletions";

LRESULT CALLBACK completionWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCompletionMessage) {
    // Takes back ownership of the function whose address deliverCompletion put in lParam, so it is
    // freed after the call even if the completion throws.
    std::unique_ptr<std::function<void()>> completion(reinterpret_cast<std::function<void()>*>(lParam));
    (*completion)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Each thread has a window of its own, since Windows queues a posted message to the thread that
// created the window. The window class belongs to the process and is registered once.
HWND completionWindow() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = completionWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kCompletionWindowClass;
    RegisterClassW(&windowClass);
  });
  thread_local HWND window = nullptr;
  if (!window || !IsWindow(window))
    window = CreateWindowExW(0, kCompletionWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  return window;
}

}  // namespace

RuntimeSetup& runtimeSetup() { return runtimeRecord().setup; }

void resetRuntime() {
  RuntimeRecord& record = runtimeRecord();
  std::lock_guard lock(record.mutex);
  record.setup = RuntimeSetup();
  record.requests.clear();
  record.versionQueries = 0;
}

std::vector<EnvironmentRequest> environmentRequests() {
  RuntimeRecord& record = runtimeRecord();
  std::lock_guard lock(record.mutex);
  return record.requests;
}

std::size_t versionQueries() {
  RuntimeRecord& record = runtimeRecord();
  std::lock_guard lock(record.mutex);
  return record.versionQueries;
}

// The setting is read at delivery. With immediate completion the handler has finished before this
// returns, so callers deliver last, once their own state is in place.
void deliverCompletion(std::function<void()> completion) {
  if (runtimeSetup().completeImmediately) {
    completion();
    return;
  }
  // A message carries plain integers, so the function moves to the heap and its address travels in
  // lParam. Once posted it belongs to the window procedure; if posting fails it is deleted here
  // without running.
  auto* posted = new std::function<void()>(std::move(completion));
  if (!PostMessageW(completionWindow(), kRunCompletionMessage, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

HRESULT STDAPICALLTYPE createCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  EnvironmentRequest request;
  request.browserExecutableFolder = optionalText(browserExecutableFolder);
  request.userDataFolder = optionalText(userDataFolder);
  if (options) {
    // Read once, at the call, as the loader does.
    request.optionsGiven = true;
    request.additionalBrowserArguments =
        optionText(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, options);
    request.language = optionText(&ICoreWebView2EnvironmentOptions::get_Language, options);
    request.targetCompatibleBrowserVersion =
        optionText(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion, options);
    BOOL allow = FALSE;
    if (SUCCEEDED(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&allow)))
      request.allowSingleSignOnUsingOSPrimaryAccount = allow != FALSE;
  }
  const RuntimeSetup setup = runtimeSetup();
  // The first match wins: a null handler gives E_POINTER even when creationRefused is set, and
  // creationRefused is returned even when no runtime is installed.
  HRESULT refused = S_OK;
  if (!environmentCreatedHandler) {
    refused = E_POINTER;
  } else if (FAILED(setup.creationRefused)) {
    refused = setup.creationRefused;
  } else if (setup.installedVersion.empty()) {
    refused = kNoRuntimeInstalled;
  }
  request.result = FAILED(refused) ? refused : setup.environmentFailure;
  {
    // Recorded before a refusal returns and before a handler runs, so refused calls are listed too
    // and a handler finds its own request. The inner scope frees the lock, which a handler calling
    // environmentRequests() needs to take.
    RuntimeRecord& record = runtimeRecord();
    std::lock_guard lock(record.mutex);
    record.requests.push_back(request);
  }
  if (FAILED(refused)) return refused;

  // The ComPtr adds a reference and the lambda copies it, which keeps the handler alive until a
  // posted completion has run.
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler(environmentCreatedHandler);
  if (FAILED(setup.environmentFailure)) {
    deliverCompletion([handler, failure = setup.environmentFailure] { handler->Invoke(failure, nullptr); });
    return S_OK;
  }
  ComPtr<StandInEnvironment> environment = make<StandInEnvironment>(setup.installedVersion, request.userDataFolder);
  deliverCompletion([handler, environment] { handler->Invoke(S_OK, environment.Get()); });
  return S_OK;
}

// The folder argument is ignored. A call with a null versionInfo returns before it is counted,
// while one that finds no runtime is counted.
HRESULT STDAPICALLTYPE getAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* versionInfo) {
  if (!versionInfo) return E_POINTER;
  *versionInfo = nullptr;
  std::wstring version;
  {
    RuntimeRecord& record = runtimeRecord();
    std::lock_guard lock(record.mutex);
    ++record.versionQueries;
    version = record.setup.installedVersion;
  }
  if (version.empty()) return kNoRuntimeInstalled;
  return copyText(version, versionInfo);
}

StandInEnvironment::StandInEnvironment(std::wstring version, std::optional<std::wstring> userDataFolder)
    : version_(std::move(version)), userDataFolder_(std::move(userDataFolder)) {}

HRESULT STDMETHODCALLTYPE StandInEnvironment::CreateCoreWebView2Controller(
    HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (!onOwnerThread()) return kWrongThread;
  if (!handler) return E_POINTER;
  if (!parentWindow || !IsWindow(parentWindow)) return E_INVALIDARG;
  // Noted as soon as the arguments pass, so a controller that is set to fail still leaves its
  // parent window in the list.
  controllerParents_.push_back(parentWindow);
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keptHandler(handler);
  const HRESULT failure = runtimeSetup().controllerFailure;
  if (FAILED(failure)) {
    deliverCompletion([keptHandler, failure] { keptHandler->Invoke(failure, nullptr); });
    return S_OK;
  }
  ComPtr<StandInController> controller =
      make<StandInController>(parentWindow, make<StandInWebView>(ComPtr<StandInEnvironment>(this)));
  deliverCompletion([keptHandler, controller] { keptHandler->Invoke(S_OK, controller.Get()); });
  return S_OK;
}

// Detach hands the new response's reference to the caller, who must release it. Calls turned away
// by the checks are not counted.
HRESULT STDMETHODCALLTYPE StandInEnvironment::CreateWebResourceResponse(IStream* content, int statusCode,
                                                                        LPCWSTR reasonPhrase, LPCWSTR headers,
                                                                        ICoreWebView2WebResourceResponse** response) {
  if (!onOwnerThread()) return kWrongThread;
  if (!response) return E_POINTER;
  *response = make<StandInWebResourceResponse>(content, statusCode, textOf(reasonPhrase), textOf(headers)).Detach();
  ++responsesCreated_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInEnvironment::get_BrowserVersionString(LPWSTR* versionInfo) {
  return copyText(version_, versionInfo);
}

HRESULT STDMETHODCALLTYPE StandInEnvironment::add_NewBrowserVersionAvailable(
    ICoreWebView2NewBrowserVersionAvailableEventHandler* handler, EventRegistrationToken* token) {
  if (!onOwnerThread()) return kWrongThread;
  return newBrowserVersionAvailable_.add(handler, token);
}

HRESULT STDMETHODCALLTYPE StandInEnvironment::remove_NewBrowserVersionAvailable(EventRegistrationToken token) {
  if (!onOwnerThread()) return kWrongThread;
  return newBrowserVersionAvailable_.remove(token);
}

}  // namespace helmark::win32::standin
