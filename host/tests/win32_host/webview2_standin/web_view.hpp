// Stands in for the runtime's web view (ICoreWebView2 up to ICoreWebView2_4;
// a later interface is refused, as by a runtime of that level): it keeps what
// the glue asks of it, and lets a test raise the web view's events to the
// glue's handlers the way the runtime raises them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webview2_standin/deferral.hpp"
#include "webview2_standin/download.hpp"
#include "webview2_standin/event_args.hpp"
#include "webview2_standin/event_handlers.hpp"
#include "webview2_standin/settings.hpp"
#include "webview2_standin/standin_object.hpp"
#include "webview2_standin/web_resource.hpp"

namespace helmark::win32::standin {

class StandInEnvironment;

struct DocumentScript {
  std::wstring id;
  std::wstring script;
};

struct ResourceFilter {
  std::wstring uri;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
};

struct PostedMessage {
  std::wstring text;
  // PostWebMessageAsJson rather than PostWebMessageAsString.
  bool asJson;
};

struct NavigationStart {
  std::uint64_t navigationId;
  // A NavigationStarting handler cancelled it.
  bool cancelled;
};

// Handlers registered now, per event.
struct HandlerCounts {
  std::size_t navigationStarting = 0;
  std::size_t navigationCompleted = 0;
  std::size_t webResourceRequested = 0;
  std::size_t webMessageReceived = 0;
  std::size_t newWindowRequested = 0;
  std::size_t permissionRequested = 0;
  std::size_t processFailed = 0;
  std::size_t downloadStarting = 0;
  std::size_t documentTitleChanged = 0;
  std::size_t windowCloseRequested = 0;
  // Every event's, these and the rest.
  std::size_t total = 0;
};

class StandInWebView final : public StandInObject<NotImplemented_ICoreWebView2_4>, public Tracked<StandInWebView> {
 public:
  explicit StandInWebView(ComPtr<StandInEnvironment> environment);

  // The controller closed: every later call fails and the handlers are let go.
  void close();

  // What a test reads back.
  bool closed() const { return closed_; }
  StandInSettings* settings() const { return settings_.Get(); }
  StandInEnvironment* environment() const { return environment_.Get(); }
  // Navigate's URIs, in order.
  const std::vector<std::wstring>& navigations() const { return navigations_; }
  const std::vector<std::wstring>& navigatedStrings() const { return navigatedStrings_; }
  std::size_t reloads() const { return reloads_; }
  std::size_t stops() const { return stops_; }
  std::size_t devToolsRequests() const { return devToolsRequests_; }
  const std::wstring& source() const { return source_; }
  // The scripts added and not removed, in the order they run in a document.
  const std::vector<DocumentScript>& documentScripts() const { return documentScripts_; }
  const std::vector<std::wstring>& executedScripts() const { return executedScripts_; }
  const std::vector<ResourceFilter>& resourceFilters() const { return resourceFilters_; }
  // What the glue posted to the page, in order.
  const std::vector<PostedMessage>& postedMessages() const { return postedMessages_; }
  HandlerCounts handlerCounts() const;

  // What ExecuteScript completes with, as JSON; "null" (a script without a
  // value) unless a test says otherwise.
  void setScriptResults(std::function<std::wstring(const std::wstring& script)> resultOf);

  // Drivers. Each raises the event to the handlers registered for it, with
  // stand-in arguments, on the calling thread; nothing is raised once closed.

  // A request of the page. Raised only if a filter takes its URI and
  // context, as the runtime does; then waits (pumping this thread's
  // messages) up to `waitMilliseconds` for deferrals, and reads the response
  // as the runtime does once the event goes on. See WebResourceOutcome's
  // raised and settled.
  WebResourceOutcome raiseWebResourceRequest(
      std::wstring uri, std::wstring method = L"GET",
      COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, HeaderList headers = {},
      DWORD waitMilliseconds = kDefaultWaitMilliseconds);
  // The same without waiting: the event, to look at while a deferral is out.
  std::shared_ptr<WebResourceEvent> startWebResourceRequest(
      std::wstring uri, std::wstring method = L"GET",
      COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, HeaderList headers = {});

  // The page posted a string (chrome.webview.postMessage("...")). Whether it
  // was raised: not when web messages are off in the settings.
  bool raiseWebMessage(std::wstring source, std::wstring messageAsString);
  // The page posted another JSON value (an object, a number, ...), which
  // TryGetWebMessageAsString refuses; `json` is that value's JSON text.
  bool raiseWebMessageAsJson(std::wstring source, std::wstring json);

  // window.open or a link to a new window; waits for deferrals like
  // raiseWebResourceRequest.
  NewWindowOutcome raiseNewWindowRequested(std::wstring uri, bool userInitiated = true,
                                           DWORD waitMilliseconds = kDefaultWaitMilliseconds);
  std::shared_ptr<NewWindowEvent> startNewWindowRequested(std::wstring uri, bool userInitiated = true);

  // A page asks for a permission; the event may stay open while the glue
  // asks the user (a deferral): see PermissionEvent.
  std::shared_ptr<PermissionEvent> raisePermissionRequested(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind,
                                                            bool userInitiated = true);

  // A download starts; totalBytesToReceive -1 when its size is not known.
  std::shared_ptr<DownloadEvent> raiseDownloadStarting(std::wstring uri, std::wstring suggestedResultFilePath,
                                                       std::wstring mimeType = L"",
                                                       std::wstring contentDisposition = L"",
                                                       std::int64_t totalBytesToReceive = -1);

  // Without a reason or exit code, those the runtime gives for the kind: an
  // unresponsive renderer is still running (STILL_ACTIVE); others exited 1.
  void raiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                          std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason = std::nullopt,
                          std::optional<int> exitCode = std::nullopt, std::wstring processDescription = L"");

  // A top-level navigation starts (the glue's Navigate, a link, a redirect).
  NavigationStart raiseNavigationStarting(std::wstring uri, bool userInitiated = false, bool redirected = false,
                                          HeaderList requestHeaders = {});
  // It ends; a successful one becomes the source.
  void raiseNavigationCompleted(std::uint64_t navigationId, bool success = true,
                                COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
  void raiseDocumentTitleChanged(std::wstring title);
  // The page called window.close().
  void raiseWindowCloseRequested();

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                               EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                              EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* handler,
                                               EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                         EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                          ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) override;
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override;
  HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override;
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
      ICoreWebView2WebResourceResponseReceivedEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* handler,
                                                 EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) override;
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                             EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                 EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override;

 private:
  // S_OK when a call may go on: on the owner thread, not closed.
  HRESULT usable() const;
  template <typename Handler>
  HRESULT addHandler(EventHandlers<Handler>& handlers, Handler* handler, EventRegistrationToken* token);
  template <typename Handler>
  HRESULT removeHandler(EventHandlers<Handler>& handlers, EventRegistrationToken token);
  // Calls the handlers between the settlement's brackets.
  template <typename Handler, typename Arguments>
  void raiseSettling(EventHandlers<Handler>& handlers, Arguments* arguments, Settlement& settlement);
  bool raiseWebMessageReceived(std::wstring source, std::wstring json, std::optional<std::wstring> asString);

  ComPtr<StandInEnvironment> environment_;
  ComPtr<StandInSettings> settings_;
  bool closed_ = false;
  std::wstring source_ = L"about:blank";
  std::wstring documentTitle_;
  std::vector<std::wstring> navigations_;
  std::vector<std::wstring> navigatedStrings_;
  std::size_t reloads_ = 0;
  std::size_t stops_ = 0;
  std::size_t devToolsRequests_ = 0;
  std::vector<DocumentScript> documentScripts_;
  std::uint64_t lastDocumentScriptId_ = 0;
  std::vector<std::wstring> executedScripts_;
  std::function<std::wstring(const std::wstring&)> scriptResults_;
  std::vector<ResourceFilter> resourceFilters_;
  std::vector<PostedMessage> postedMessages_;
  std::uint64_t lastNavigationId_ = 0;
  std::map<std::uint64_t, std::wstring> navigationUris_;

  EventHandlers<ICoreWebView2NavigationStartingEventHandler> navigationStarting_;
  EventHandlers<ICoreWebView2ContentLoadingEventHandler> contentLoading_;
  EventHandlers<ICoreWebView2SourceChangedEventHandler> sourceChanged_;
  EventHandlers<ICoreWebView2HistoryChangedEventHandler> historyChanged_;
  EventHandlers<ICoreWebView2NavigationCompletedEventHandler> navigationCompleted_;
  EventHandlers<ICoreWebView2NavigationStartingEventHandler> frameNavigationStarting_;
  EventHandlers<ICoreWebView2NavigationCompletedEventHandler> frameNavigationCompleted_;
  EventHandlers<ICoreWebView2ScriptDialogOpeningEventHandler> scriptDialogOpening_;
  EventHandlers<ICoreWebView2PermissionRequestedEventHandler> permissionRequested_;
  EventHandlers<ICoreWebView2ProcessFailedEventHandler> processFailed_;
  EventHandlers<ICoreWebView2WebMessageReceivedEventHandler> webMessageReceived_;
  EventHandlers<ICoreWebView2NewWindowRequestedEventHandler> newWindowRequested_;
  EventHandlers<ICoreWebView2DocumentTitleChangedEventHandler> documentTitleChanged_;
  EventHandlers<ICoreWebView2ContainsFullScreenElementChangedEventHandler> containsFullScreenElementChanged_;
  EventHandlers<ICoreWebView2WebResourceRequestedEventHandler> webResourceRequested_;
  EventHandlers<ICoreWebView2WindowCloseRequestedEventHandler> windowCloseRequested_;
  EventHandlers<ICoreWebView2WebResourceResponseReceivedEventHandler> webResourceResponseReceived_;
  EventHandlers<ICoreWebView2DOMContentLoadedEventHandler> domContentLoaded_;
  EventHandlers<ICoreWebView2FrameCreatedEventHandler> frameCreated_;
  EventHandlers<ICoreWebView2DownloadStartingEventHandler> downloadStarting_;
};

}  // namespace helmark::win32::standin
