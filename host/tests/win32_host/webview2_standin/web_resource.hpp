// Stands in for the runtime's side of WebResourceRequested: the request
// (ICoreWebView2WebResourceRequest), the response the glue makes with the
// environment (ICoreWebView2WebResourceResponse), the event's arguments, the
// matching of request filters, and the runtime's reading of the response once
// the event goes on.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "webview2_standin/deferral.hpp"
#include "webview2_standin/http_headers.hpp"
#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

// Whether a filter of AddWebResourceRequestedFilter takes the URI: the whole
// URI, without its fragment, against a glob where * is any run of characters,
// ? any one character and a backslash makes the next one literal.
bool filterMatchesUri(const std::wstring& filter, const std::wstring& uri);

// Whether a filter's resource context takes a request's.
bool filterMatchesContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT request);

class StandInWebResourceRequest final : public StandInObject<NotImplemented_ICoreWebView2WebResourceRequest> {
 public:
  StandInWebResourceRequest(std::wstring uri, std::wstring method, HeaderList headers);

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override;
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) override;
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;

 private:
  std::wstring uri_;
  std::wstring method_;
  ComPtr<IStream> content_;
  ComPtr<StandInRequestHeaders> headers_;
};

class StandInWebResourceResponse final : public StandInObject<NotImplemented_ICoreWebView2WebResourceResponse> {
 public:
  StandInWebResourceResponse(IStream* content, int statusCode, std::wstring reasonPhrase, std::wstring headers);

  IStream* content() const { return content_.Get(); }
  int statusCode() const { return statusCode_; }
  const std::wstring& reasonPhrase() const { return reasonPhrase_; }
  StandInResponseHeaders* headers() const { return headers_.Get(); }

  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) override;
  HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) override;
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) override;
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) override;

 private:
  ComPtr<IStream> content_;
  int statusCode_;
  std::wstring reasonPhrase_;
  ComPtr<StandInResponseHeaders> headers_;
};

class StandInWebResourceRequestedArgs final
    : public StandInObject<NotImplemented_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  StandInWebResourceRequestedArgs(ComPtr<StandInWebResourceRequest> request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                  std::shared_ptr<Settlement> settlement);

  ICoreWebView2WebResourceResponse* response() const { return response_.Get(); }

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override;

 private:
  ComPtr<StandInWebResourceRequest> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  std::shared_ptr<Settlement> settlement_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
};

// What the runtime took from the event when it went on.
struct WebResourceOutcome {
  // A filter took the request and the handlers were called.
  bool raised = false;
  // The handlers returned and every deferral was completed.
  bool settled = false;
  // A response was put; otherwise the request goes on to the network.
  bool answered = false;
  int status = 0;
  std::wstring reason;
  // The raw header text of the response, with any appended headers as lines.
  std::wstring headers;
  HeaderList headerList;
  // The whole content, read from the start as the runtime does (it rewinds
  // the stream); empty without a stream.
  std::string body;
  // How reading the content ended, if it failed.
  HRESULT bodyRead = S_OK;

  // The first value of a response header, or null.
  const std::wstring* header(const std::wstring& name) const { return findHeader(headerList, name); }
};

// A request raised by a test, for a test that looks at it before it settles
// (a handler that took a deferral).
class WebResourceEvent final : public RaisedEvent {
 public:
  static std::shared_ptr<WebResourceEvent> create(std::wstring uri, std::wstring method,
                                                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, HeaderList headers);

  StandInWebResourceRequestedArgs* arguments() const { return arguments_.Get(); }
  // The outcome as of now: settled is false until the event went on.
  WebResourceOutcome outcome() const;

 private:
  friend class StandInWebView;
  WebResourceEvent() = default;
  void onSettled() override;

  ComPtr<StandInWebResourceRequestedArgs> arguments_;
  bool raised_ = false;
  WebResourceOutcome outcome_;
};

}  // namespace helmark::win32::standin
