// Stands in for the runtime's web view.
#include "webview2_standin/web_view.hpp"

#include <cwctype>
#include <utility>

#include "webview2_standin/environment.hpp"

namespace helmark::win32::standin {
namespace {

// The runtime's user agent for its version, as Edge writes it.
std::wstring userAgentOf(const std::wstring& version) {
  const std::wstring major = version.substr(0, version.find(L'.'));
  return L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/" + major +
         L".0.0.0 Safari/537.36 Edg/" + version;
}

// Navigate takes absolute URIs only: a scheme, then a colon.
bool hasUriScheme(const std::wstring& uri) {
  const std::size_t colon = uri.find(L':');
  // The first character is tested here because it must be a letter, while the loop below starts at
  // 1 and also lets digits, +, - and . through. Empty text has no colon and fails on the first
  // test, before uri[0] is read.
  if (colon == std::wstring::npos || colon == 0 || !std::iswalpha(uri[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const wchar_t c = uri[i];
    // Stops at the first character a scheme can't have, so a colon further along doesn't count:
    // example.com/a:b fails at the slash. The test is of form only, and localhost:80 passes with
    // localhost as its scheme.
    if (!std::iswalnum(c) && c != L'+' && c != L'-' && c != L'.') return false;
  }
  return true;
}

}  // namespace

// The settings are built from environment_, not from the parameter, which has been moved from by
// then. Members are initialised in the order of their declaration, so environment_ has to be
// declared before settings_, and it must not be null. Until a test calls setScriptResults, each
// script evaluates to the JSON text null.
StandInWebView::StandInWebView(ComPtr<StandInEnvironment> environment)
    : environment_(std::move(environment)),
      settings_(make<StandInSettings>(userAgentOf(environment_->version()))),
      scriptResults_([](const std::wstring&) { return std::wstring(L"null"); }) {}

// Ends the view's life for the glue: afterwards the interface methods answer kClosed and the raise
// methods call no handler. closed_ is set before the lists are cleared, so code that runs while a
// handler is being released already finds the view closed, and a nested close() returns at once.
void StandInWebView::close() {
  if (closed_) return;
  closed_ = true;
  // Handlers may hold references to this view, so dropping them could release the last one in the
  // middle of the clearing; this reference puts the deletion off until the method returns.
  ComPtr<StandInWebView> keep(this);
  navigationStarting_.clear();
  contentLoading_.clear();
  sourceChanged_.clear();
  historyChanged_.clear();
  navigationCompleted_.clear();
  frameNavigationStarting_.clear();
  frameNavigationCompleted_.clear();
  scriptDialogOpening_.clear();
  permissionRequested_.clear();
  processFailed_.clear();
  webMessageReceived_.clear();
  newWindowRequested_.clear();
  documentTitleChanged_.clear();
  containsFullScreenElementChanged_.clear();
  webResourceRequested_.clear();
  windowCloseRequested_.clear();
  webResourceResponseReceived_.clear();
  domContentLoaded_.clear();
  frameCreated_.clear();
  downloadStarting_.clear();
}

// Only some events have a count of their own, but total adds up every list that close() clears, so
// a test can see that nothing is left registered. A new event list has to be added to the sum here
// and to close().
HandlerCounts StandInWebView::handlerCounts() const {
  HandlerCounts counts;
  counts.navigationStarting = navigationStarting_.size();
  counts.navigationCompleted = navigationCompleted_.size();
  counts.webResourceRequested = webResourceRequested_.size();
  counts.webMessageReceived = webMessageReceived_.size();
  counts.newWindowRequested = newWindowRequested_.size();
  counts.permissionRequested = permissionRequested_.size();
  counts.processFailed = processFailed_.size();
  counts.downloadStarting = downloadStarting_.size();
  counts.documentTitleChanged = documentTitleChanged_.size();
  counts.windowCloseRequested = windowCloseRequested_.size();
  counts.total = navigationStarting_.size() + contentLoading_.size() + sourceChanged_.size() + historyChanged_.size() +
                 navigationCompleted_.size() + frameNavigationStarting_.size() + frameNavigationCompleted_.size() +
                 scriptDialogOpening_.size() + permissionRequested_.size() + processFailed_.size() +
                 webMessageReceived_.size() + newWindowRequested_.size() + documentTitleChanged_.size() +
                 containsFullScreenElementChanged_.size() + webResourceRequested_.size() +
                 windowCloseRequested_.size() + webResourceResponseReceived_.size() + domContentLoaded_.size() +
                 frameCreated_.size() + downloadStarting_.size();
  return counts;
}

// The function gets the script's text and returns its result as JSON, so a string result needs its
// quotes. It must hold something callable, since ExecuteScript calls it without testing it.
void StandInWebView::setScriptResults(std::function<std::wstring(const std::wstring&)> resultOf) {
  scriptResults_ = std::move(resultOf);
}

// The guard in front of the interface methods. The thread is tested first, so a call from another
// thread gets kWrongThread even after close(). As callers run it before they look at their own
// arguments, a null out pointer on a closed view gives kClosed and not E_POINTER.
HRESULT StandInWebView::usable() const {
  if (!onOwnerThread()) return kWrongThread;
  if (closed_) return kClosed;
  return S_OK;
}

// These templates are defined in the source file, so they can be used only where this definition
// is visible, which is enough for the add_ and remove_ methods below.
template <typename Handler>
HRESULT StandInWebView::addHandler(EventHandlers<Handler>& handlers, Handler* handler, EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return handlers.add(handler, token);
}

template <typename Handler>
HRESULT StandInWebView::removeHandler(EventHandlers<Handler>& handlers, EventRegistrationToken token) {
  // After close() the token is refused with kClosed: the list has been emptied already, so there
  // is nothing left for the glue to remove.
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return handlers.remove(token);
}

// Raises an event whose handlers may take a deferral. The begin and end calls bracket the
// handlers, so a deferral completed while they are still running doesn't settle the event early.
// On a closed view the bracket is run empty, so the event still settles and nobody waits for it in
// vain.
template <typename Handler, typename Arguments>
void StandInWebView::raiseSettling(EventHandlers<Handler>& handlers, Arguments* arguments, Settlement& settlement) {
  // A handler may close the view and release the last outside reference to it; the members used
  // after that call need the object alive.
  ComPtr<StandInWebView> keep(this);
  settlement.beginHandlers();
  if (!closed_) handlers.raise(static_cast<ICoreWebView2*>(this), arguments);
  settlement.endHandlers();
}

WebResourceOutcome StandInWebView::raiseWebResourceRequest(std::wstring uri, std::wstring method,
                                                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                           HeaderList headers, DWORD waitMilliseconds) {
  const std::shared_ptr<WebResourceEvent> event =
      startWebResourceRequest(std::move(uri), std::move(method), context, std::move(headers));
  // Waiting is needed only if a handler took a deferral it hasn't completed yet. If the time runs
  // out first, the outcome comes back with settled false and no response in it.
  if (!event->settled()) event->waitUntilSettled(waitMilliseconds);
  return event->outcome();
}

std::shared_ptr<WebResourceEvent> StandInWebView::startWebResourceRequest(std::wstring uri, std::wstring method,
                                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                                          HeaderList headers) {
  // Filters are tried before the event is made, because uri is moved into it below. One match is
  // enough and further ones change nothing: the handlers are called once for a request, however
  // many filters take it.
  bool filtered = false;
  for (const ResourceFilter& filter : resourceFilters_)
    if (filterMatchesContext(filter.context, context) && filterMatchesUri(filter.uri, uri)) filtered = true;
  const std::shared_ptr<WebResourceEvent> event =
      WebResourceEvent::create(std::move(uri), std::move(method), context, std::move(headers));
  // Set before the settlement starts, because onSettled copies raised_ into the stored outcome and
  // may run as soon as the handlers have returned.
  event->raised_ = filtered && !closed_;
  if (event->raised_) {
    raiseSettling(webResourceRequested_, event->arguments(), *event->settlement());
  } else {
    // Not the glue's: the request goes to the network untouched.
    event->settlement()->beginHandlers();
    // No handler ran, so no deferral can be open and the event settles here: the outcome has
    // settled true, with raised and answered false.
    event->settlement()->endHandlers();
  }
  return event;
}

bool StandInWebView::raiseWebMessage(std::wstring source, std::wstring messageAsString) {
  // The JSON form is made before messageAsString is moved away in the next statement.
  std::wstring json = jsonQuoted(messageAsString);
  return raiseWebMessageReceived(std::move(source), std::move(json), std::move(messageAsString));
}

bool StandInWebView::raiseWebMessageAsJson(std::wstring source, std::wstring json) {
  // The empty optional marks a message that has no string form, which is how an object or a number
  // differs from a posted string.
  return raiseWebMessageReceived(std::move(source), std::move(json), std::nullopt);
}

bool StandInWebView::raiseWebMessageReceived(std::wstring source, std::wstring json,
                                             std::optional<std::wstring> asString) {
  // With web messages off the page has no chrome.webview.postMessage.
  if (closed_ || !settings_->values().isWebMessageEnabled) return false;
  // Taken before the handlers run, as in the other raise methods, because one of them may drop the
  // last reference to the view.
  ComPtr<StandInWebView> keep(this);
  auto arguments = make<StandInWebMessageReceivedArgs>(std::move(source), std::move(json), std::move(asString));
  webMessageReceived_.raise(static_cast<ICoreWebView2*>(this), arguments.Get());
  // True means that the page could post the message, not that anyone received it: it is returned
  // with no handler registered as well.
  return true;
}

// Blocks for at most the given time; a test that wants to look at the event while a deferral is
// open uses startNewWindowRequested instead.
NewWindowOutcome StandInWebView::raiseNewWindowRequested(std::wstring uri, bool userInitiated, DWORD waitMilliseconds) {
  const std::shared_ptr<NewWindowEvent> event = startNewWindowRequested(std::move(uri), userInitiated);
  if (!event->settled()) event->waitUntilSettled(waitMilliseconds);
  return event->outcome();
}

std::shared_ptr<NewWindowEvent> StandInWebView::startNewWindowRequested(std::wstring uri, bool userInitiated) {
  const std::shared_ptr<NewWindowEvent> event = NewWindowEvent::create(std::move(uri), userInitiated);
  // raiseSettling makes the check for a closed view, so the caller gets an event even then, one
  // that settled without a handler having seen it.
  raiseSettling(newWindowRequested_, event->arguments(), *event->settlement());
  return event;
}

// Returns without waiting. If a handler took a deferral, the event is still unsettled here, and
// the test has to wait on it before reading the final answer.
std::shared_ptr<PermissionEvent> StandInWebView::raisePermissionRequested(std::wstring uri,
                                                                          COREWEBVIEW2_PERMISSION_KIND kind,
                                                                          bool userInitiated) {
  const std::shared_ptr<PermissionEvent> event = PermissionEvent::create(std::move(uri), kind, userInitiated);
  raiseSettling(permissionRequested_, event->arguments(), *event->settlement());
  return event;
}

std::shared_ptr<DownloadEvent> StandInWebView::raiseDownloadStarting(std::wstring uri,
                                                                     std::wstring suggestedResultFilePath,
                                                                     std::wstring mimeType,
                                                                     std::wstring contentDisposition,
                                                                     std::int64_t totalBytesToReceive) {
  // The strings are moved into the event and so are used up here; like the permission event, it is
  // returned as soon as the handlers are done, settled or not.
  const std::shared_ptr<DownloadEvent> event =
      DownloadEvent::create(std::move(uri), std::move(suggestedResultFilePath), std::move(mimeType),
                            std::move(contentDisposition), totalBytesToReceive);
  raiseSettling(downloadStarting_, event->arguments(), *event->settlement());
  return event;
}

void StandInWebView::raiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                                        std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason,
                                        std::optional<int> exitCode, std::wstring processDescription) {
  if (closed_) return;
  // Picks the defaults for what the test left out. An unresponsive renderer is still running, so
  // it gets the matching reason and STILL_ACTIVE as its exit code; other kinds get UNEXPECTED and
  // 1. The two are filled in separately: an exit code of 5 given without a reason stays 5.
  const bool unresponsive = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
  if (!reason)
    reason =
        unresponsive ? COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE : COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
  if (!exitCode) exitCode = unresponsive ? static_cast<int>(STILL_ACTIVE) : 1;
  ComPtr<StandInWebView> keep(this);
  auto arguments = make<StandInProcessFailedArgs>(kind, *reason, *exitCode, std::move(processDescription));
  processFailed_.raise(static_cast<ICoreWebView2*>(this), arguments.Get());
}

NavigationStart StandInWebView::raiseNavigationStarting(std::wstring uri, bool userInitiated, bool redirected,
                                                        HeaderList requestHeaders) {
  const std::uint64_t id = ++lastNavigationId_;
  // Remembered so that raiseNavigationCompleted can find the URI by id, and copied here because
  // uri is moved into the arguments below. A closed view uses up an id too, but calls no handler
  // and reports the navigation as not cancelled.
  navigationUris_[id] = uri;
  if (closed_) return {id, false};
  ComPtr<StandInWebView> keep(this);
  auto arguments =
      make<StandInNavigationStartingArgs>(std::move(uri), userInitiated, redirected, id, std::move(requestHeaders));
  navigationStarting_.raise(static_cast<ICoreWebView2*>(this), arguments.Get());
  // Read after raise() has returned, so the answer takes in what all the handlers did. Reporting
  // it is all that happens: the test decides whether to go on with the navigation.
  return {id, arguments->cancelled()};
}

void StandInWebView::raiseNavigationCompleted(std::uint64_t navigationId, bool success,
                                              COREWEBVIEW2_WEB_ERROR_STATUS status) {
  if (closed_) return;
  // The source moves only when a navigation succeeds and its id came from raiseNavigationStarting;
  // a failure or an unknown id leaves it as it was. It is set before the handlers are called, so
  // get_Source already gives the new URI inside them.
  if (success) {
    const auto uri = navigationUris_.find(navigationId);
    if (uri != navigationUris_.end()) source_ = uri->second;
  }
  ComPtr<StandInWebView> keep(this);
  auto arguments = make<StandInNavigationCompletedArgs>(success, status, navigationId);
  navigationCompleted_.raise(static_cast<ICoreWebView2*>(this), arguments.Get());
}

void StandInWebView::raiseDocumentTitleChanged(std::wstring title) {
  if (closed_) return;
  // Stored before the event is raised, because the event carries no title and a handler has to ask
  // get_DocumentTitle for it.
  documentTitle_ = std::move(title);
  ComPtr<StandInWebView> keep(this);
  // This event has no arguments of its own; null is passed with the type IUnknown*, which a bare
  // nullptr wouldn't have.
  documentTitleChanged_.raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

// Only tells the handlers that the page asked to close. The view stays open and usable until
// someone calls close().
void StandInWebView::raiseWindowCloseRequested() {
  if (closed_) return;
  ComPtr<StandInWebView> keep(this);
  windowCloseRequested_.raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
}

HRESULT STDMETHODCALLTYPE StandInWebView::get_Settings(ICoreWebView2Settings** settings) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // The pointer handed out below is an added reference to the view's one settings object, so what
  // the glue puts there is what ExecuteScript and the web message methods go by.
  if (!settings) return E_POINTER;
  *settings = ComPtr<StandInSettings>(settings_).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::get_Source(LPWSTR* uri) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return copyText(source_, uri);
}

HRESULT STDMETHODCALLTYPE StandInWebView::Navigate(LPCWSTR uri) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  const std::wstring target = textOf(uri);
  // Null text became empty above and is refused here too. A refused URI is neither recorded nor
  // made the source.
  if (!hasUriScheme(target)) return E_INVALIDARG;
  // Navigating only records the target and changes the source. No event comes from it: a test
  // plays the runtime's part with raiseNavigationStarting and raiseNavigationCompleted.
  navigations_.push_back(target);
  source_ = target;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::NavigateToString(LPCWSTR htmlContent) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  navigatedStrings_.push_back(textOf(htmlContent));
  // The text itself has no address, so the source becomes about:blank, as with the real runtime;
  // the HTML is kept apart from the URIs of Navigate.
  source_ = L"about:blank";
  return S_OK;
}

// The add_ and remove_ methods differ only in the list they pass on. A token belongs to the list
// it came from, so each pair must name the same one; a mix-up between lists with the same handler
// type would still compile.
HRESULT STDMETHODCALLTYPE StandInWebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                                 EventRegistrationToken* token) {
  return addHandler(navigationStarting_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_NavigationStarting(EventRegistrationToken token) {
  return removeHandler(navigationStarting_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                                             EventRegistrationToken* token) {
  return addHandler(contentLoading_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_ContentLoading(EventRegistrationToken token) {
  return removeHandler(contentLoading_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                                            EventRegistrationToken* token) {
  return addHandler(sourceChanged_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_SourceChanged(EventRegistrationToken token) {
  return removeHandler(sourceChanged_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* handler,
                                                             EventRegistrationToken* token) {
  return addHandler(historyChanged_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_HistoryChanged(EventRegistrationToken token) {
  return removeHandler(historyChanged_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                                  EventRegistrationToken* token) {
  return addHandler(navigationCompleted_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_NavigationCompleted(EventRegistrationToken token) {
  return removeHandler(navigationCompleted_, token);
}
// The handler type is the one used for the main document's navigations, but the list is separate:
// raiseNavigationStarting doesn't reach handlers added here.
HRESULT STDMETHODCALLTYPE StandInWebView::add_FrameNavigationStarting(
    ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) {
  return addHandler(frameNavigationStarting_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_FrameNavigationStarting(EventRegistrationToken token) {
  return removeHandler(frameNavigationStarting_, token);
}
// Kept apart from navigationCompleted_ in the same way, though the handler type is shared.
HRESULT STDMETHODCALLTYPE StandInWebView::add_FrameNavigationCompleted(
    ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) {
  return addHandler(frameNavigationCompleted_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_FrameNavigationCompleted(EventRegistrationToken token) {
  return removeHandler(frameNavigationCompleted_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                                                  EventRegistrationToken* token) {
  return addHandler(scriptDialogOpening_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_ScriptDialogOpening(EventRegistrationToken token) {
  return removeHandler(scriptDialogOpening_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                                  EventRegistrationToken* token) {
  return addHandler(permissionRequested_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_PermissionRequested(EventRegistrationToken token) {
  return removeHandler(permissionRequested_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                            EventRegistrationToken* token) {
  return addHandler(processFailed_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_ProcessFailed(EventRegistrationToken token) {
  return removeHandler(processFailed_, token);
}

HRESULT STDMETHODCALLTYPE StandInWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // Ids are the decimal text of a counter that only goes up, so the id of a removed script isn't
  // given to a later one.
  const std::wstring id = std::to_wstring(++lastDocumentScriptId_);
  documentScripts_.push_back({id, textOf(javaScript)});
  if (handler) {
    // The caller may release its handler as soon as this method returns, so the completion holds
    // its own reference. It also holds a copy of the id, which keeps id.c_str() valid during
    // Invoke.
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> kept(handler);
    deliverCompletion([kept, id] { kept->Invoke(S_OK, id.c_str()); });
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  const std::wstring removed = textOf(id);
  // An id that matches nothing removes nothing and is still answered with S_OK, unlike
  // RemoveWebResourceRequestedFilter, which reports E_INVALIDARG.
  std::erase_if(documentScripts_, [&removed](const DocumentScript& script) { return script.id == removed; });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::ExecuteScript(LPCWSTR javaScript,
                                                        ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  const std::wstring script = textOf(javaScript);
  // Recorded before anything else is decided, so a test sees the script even if scripts are off or
  // the caller passed no handler.
  executedScripts_.push_back(script);
  if (handler) {
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> kept(handler);
    // Worked out at the time of the call and not when the completion is delivered, so a later
    // change of the setting or of scriptResults_ doesn't alter it. Without a handler the result
    // function isn't called at all.
    const std::wstring result = settings_->values().isScriptEnabled ? scriptResults_(script) : L"null";
    deliverCompletion([kept, result] { kept->Invoke(S_OK, result.c_str()); });
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::Reload() {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  ++reloads_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::PostWebMessageAsJson(LPCWSTR webMessageAsJson) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // Both ways of posting share one list, which keeps their order; the flag is true for JSON and
  // false for plain text, so the text "1" can be told from the number 1.
  postedMessages_.push_back({textOf(webMessageAsJson), true});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::PostWebMessageAsString(LPCWSTR webMessageAsString) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  postedMessages_.push_back({textOf(webMessageAsString), false});
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                                 EventRegistrationToken* token) {
  return addHandler(webMessageReceived_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_WebMessageReceived(EventRegistrationToken token) {
  return removeHandler(webMessageReceived_, token);
}

// The stand-in keeps no history: nothing to go back or forward to.
HRESULT STDMETHODCALLTYPE StandInWebView::get_CanGoBack(BOOL* canGoBack) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return copyFlag(false, canGoBack);
}
HRESULT STDMETHODCALLTYPE StandInWebView::get_CanGoForward(BOOL* canGoForward) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return copyFlag(false, canGoForward);
}
// With no history to move through, both calls succeed without effect on a usable view; only the
// wrong thread or a closed view makes them fail.
HRESULT STDMETHODCALLTYPE StandInWebView::GoBack() { return usable(); }
HRESULT STDMETHODCALLTYPE StandInWebView::GoForward() { return usable(); }

HRESULT STDMETHODCALLTYPE StandInWebView::Stop() {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  ++stops_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                                 EventRegistrationToken* token) {
  return addHandler(newWindowRequested_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_NewWindowRequested(EventRegistrationToken token) {
  return removeHandler(newWindowRequested_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_DocumentTitleChanged(
    ICoreWebView2DocumentTitleChangedEventHandler* handler, EventRegistrationToken* token) {
  return addHandler(documentTitleChanged_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_DocumentTitleChanged(EventRegistrationToken token) {
  return removeHandler(documentTitleChanged_, token);
}

HRESULT STDMETHODCALLTYPE StandInWebView::get_DocumentTitle(LPWSTR* title) {
  // The guard answers before copyText does, so a closed view gives kClosed and leaves title
  // unwritten.
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  return copyText(documentTitle_, title);
}

// Counted whether or not the settings let the window open.
HRESULT STDMETHODCALLTYPE StandInWebView::OpenDevToolsWindow() {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  ++devToolsRequests_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::add_ContainsFullScreenElementChanged(
    ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler, EventRegistrationToken* token) {
  return addHandler(containsFullScreenElementChanged_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_ContainsFullScreenElementChanged(EventRegistrationToken token) {
  return removeHandler(containsFullScreenElementChanged_, token);
}

HRESULT STDMETHODCALLTYPE StandInWebView::get_ContainsFullScreenElement(BOOL* containsFullScreenElement) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // The answer is fixed: no state for full-screen elements is consulted, and a null pointer still
  // gives E_POINTER through copyFlag.
  return copyFlag(false, containsFullScreenElement);
}

HRESULT STDMETHODCALLTYPE StandInWebView::add_WebResourceRequested(
    ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) {
  // Registering a handler isn't enough to see requests: startWebResourceRequest raises the event
  // only when a filter from AddWebResourceRequestedFilter takes the request as well.
  return addHandler(webResourceRequested_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_WebResourceRequested(EventRegistrationToken token) {
  return removeHandler(webResourceRequested_, token);
}

// A null URI is the empty filter, which takes no request.
HRESULT STDMETHODCALLTYPE
StandInWebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // The filter is stored as written and parsed anew for each request. Equal filters are kept side
  // by side, so each one added needs a removal of its own.
  resourceFilters_.push_back({textOf(uri), resourceContext});
  return S_OK;
}

// Removes one of equal filters added more than once; one never added is an error.
HRESULT STDMETHODCALLTYPE
StandInWebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  const std::wstring text = textOf(uri);
  for (auto filter = resourceFilters_.begin(); filter != resourceFilters_.end(); ++filter) {
    if (filter->uri != text || filter->context != resourceContext) continue;
    // Erasing makes the iterator invalid, so the loop has to be left right after it.
    resourceFilters_.erase(filter);
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE StandInWebView::add_WindowCloseRequested(
    ICoreWebView2WindowCloseRequestedEventHandler* handler, EventRegistrationToken* token) {
  return addHandler(windowCloseRequested_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_WindowCloseRequested(EventRegistrationToken token) {
  return removeHandler(windowCloseRequested_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_WebResourceResponseReceived(
    ICoreWebView2WebResourceResponseReceivedEventHandler* handler, EventRegistrationToken* token) {
  return addHandler(webResourceResponseReceived_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_WebResourceResponseReceived(EventRegistrationToken token) {
  return removeHandler(webResourceResponseReceived_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* handler,
                                                               EventRegistrationToken* token) {
  return addHandler(domContentLoaded_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_DOMContentLoaded(EventRegistrationToken token) {
  return removeHandler(domContentLoaded_, token);
}

HRESULT STDMETHODCALLTYPE StandInWebView::get_Environment(ICoreWebView2Environment** environment) {
  if (const HRESULT refused = usable(); FAILED(refused)) return refused;
  // The view holds its environment for as long as it lives; the caller gets a further reference,
  // which it must release.
  if (!environment) return E_POINTER;
  *environment = ComPtr<ICoreWebView2Environment>(environment_.Get()).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebView::add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                                           EventRegistrationToken* token) {
  return addHandler(frameCreated_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_FrameCreated(EventRegistrationToken token) {
  return removeHandler(frameCreated_, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                               EventRegistrationToken* token) {
  // Handlers added here are called by raiseDownloadStarting through raiseSettling, so they may
  // take a deferral and decide about the download later.
  return addHandler(downloadStarting_, handler, token);
}
HRESULT STDMETHODCALLTYPE StandInWebView::remove_DownloadStarting(EventRegistrationToken token) {
  return removeHandler(downloadStarting_, token);
}

}  // namespace helmark::win32::standin
