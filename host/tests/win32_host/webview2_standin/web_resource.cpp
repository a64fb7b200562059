// Stands in for the runtime's side of WebResourceRequested.
#include "webview2_standin/web_resource.hpp"

#include <utility>
#include <vector>

namespace helmark::win32::standin {
namespace {

// One step of a parsed filter. Parsing first settles which * and ? are wildcards, so the matcher
// itself knows nothing of escapes.
struct GlobToken {
  enum Kind { kLiteral, kAnyOne, kAnyRun } kind;
  // Meaningful for kLiteral only; the wildcards carry 0.
  wchar_t character;
};

std::vector<GlobToken> globTokens(const std::wstring& filter) {
  std::vector<GlobToken> tokens;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    const wchar_t c = filter[i];
    // A backslash escapes only * and ?. Before anything else, or as the last character, it stands
    // for itself: a\*b gives the literals a, * and b, while a\b keeps its backslash.
    if (c == L'\\' && i + 1 < filter.size() && (filter[i + 1] == L'*' || filter[i + 1] == L'?')) {
      tokens.push_back({GlobToken::kLiteral, filter[++i]});
    } else if (c == L'*') {
      tokens.push_back({GlobToken::kAnyRun, 0});
    } else if (c == L'?') {
      tokens.push_back({GlobToken::kAnyOne, 0});
    } else {
      tokens.push_back({GlobToken::kLiteral, c});
    }
  }
  return tokens;
}

// Reads the whole stream from its start, as the runtime reads a response's
// content once the event has gone on.
HRESULT readWholeStream(IStream* stream, std::string& into) {
  into.clear();
  if (!stream) return S_OK;
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  char buffer[64 * 1024];
  for (;;) {
    ULONG read = 0;
    const HRESULT result = stream->Read(buffer, sizeof buffer, &read);
    // What was read before the failure stays in the string; the caller keeps the HRESULT beside
    // it.
    if (FAILED(result)) return result;
    // Appended before the end is tested, because a Read that answers S_FALSE may still have
    // brought the last bytes. A stream of 100000 bytes can come as 65536 and then 34464.
    into.append(buffer, read);
    if (read == 0 || result == S_FALSE) return S_OK;
  }
}

}  // namespace

// Walks the subject with a single point to go back to, the latest *. On a mismatch that * takes
// one more character and matching resumes after it; earlier ones never need another try. With a*c
// against abcc, the * first takes nothing, then b, then bc, and the final c ends the match.
bool filterMatchesUri(const std::wstring& filter, const std::wstring& uri) {
  // Without a # find gives npos, and substr keeps the whole URI.
  const std::wstring subject = uri.substr(0, uri.find(L'#'));
  const std::vector<GlobToken> tokens = globTokens(filter);
  std::size_t at = 0;
  std::size_t token = 0;
  // Where the last * was and how much of the subject it has taken so far.
  std::size_t starToken = std::wstring::npos;
  std::size_t starAt = 0;
  while (at < subject.size()) {
    if (token < tokens.size() && tokens[token].kind == GlobToken::kAnyRun) {
      starToken = token++;
      starAt = at;
    } else if (token < tokens.size() &&
               (tokens[token].kind == GlobToken::kAnyOne || tokens[token].character == subject[at])) {
      ++token;
      ++at;
    } else if (starToken != std::wstring::npos) {
      token = starToken + 1;
      at = ++starAt;
    } else {
      return false;
    }
  }
  while (token < tokens.size() && tokens[token].kind == GlobToken::kAnyRun) ++token;
  // Leftover tokens mean the subject ended too soon: ab? doesn't take ab, though ab* does, since a
  // trailing * may take nothing. An empty filter takes only an empty subject.
  return token == tokens.size();
}

// ALL is a wildcard on the filter's side only: a request whose context is ALL is taken by no
// narrower filter.
bool filterMatchesContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT request) {
  return filter == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter == request;
}

StandInWebResourceRequest::StandInWebResourceRequest(std::wstring uri, std::wstring method, HeaderList headers)
    : uri_(std::move(uri)), method_(std::move(method)), headers_(make<StandInRequestHeaders>(std::move(headers))) {}

HRESULT STDMETHODCALLTYPE StandInWebResourceRequest::get_Uri(LPWSTR* uri) { return copyText(uri_, uri); }

HRESULT STDMETHODCALLTYPE StandInWebResourceRequest::put_Uri(LPCWSTR uri) {
  uri_ = textOf(uri);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceRequest::get_Method(LPWSTR* method) { return copyText(method_, method); }

HRESULT STDMETHODCALLTYPE StandInWebResourceRequest::put_Method(LPCWSTR method) {
  method_ = textOf(method);
  return S_OK;
}

// A request without a body has no content stream.
HRESULT STDMETHODCALLTYPE StandInWebResourceRequest::get_Content(IStream** content) {
  // Copying the ComPtr adds a reference and Detach gives it to the caller, who must release it.
  if (!content) return E_POINTER;
  *content = ComPtr<IStream>(content_).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceRequest::put_Content(IStream* content) {
  content_ = content;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceRequest::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
  if (!headers) return E_POINTER;
  *headers = ComPtr<StandInRequestHeaders>(headers_).Detach();
  return S_OK;
}

StandInWebResourceResponse::StandInWebResourceResponse(IStream* content, int statusCode, std::wstring reasonPhrase,
                                                       std::wstring headers)
    : content_(content),
      statusCode_(statusCode),
      reasonPhrase_(std::move(reasonPhrase)),
      headers_(make<StandInResponseHeaders>(std::move(headers))) {}

HRESULT STDMETHODCALLTYPE StandInWebResourceResponse::get_Content(IStream** content) {
  if (!content) return E_POINTER;
  *content = ComPtr<IStream>(content_).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceResponse::put_Content(IStream* content) {
  // The ComPtr lets go of the stream it held and adds a reference to the new one; null is accepted
  // and leaves the response without a body.
  content_ = content;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceResponse::get_Headers(ICoreWebView2HttpResponseHeaders** headers) {
  if (!headers) return E_POINTER;
  *headers = ComPtr<StandInResponseHeaders>(headers_).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceResponse::get_StatusCode(int* statusCode) {
  if (!statusCode) return E_POINTER;
  *statusCode = statusCode_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceResponse::put_StatusCode(int statusCode) {
  statusCode_ = statusCode;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceResponse::get_ReasonPhrase(LPWSTR* reasonPhrase) {
  return copyText(reasonPhrase_, reasonPhrase);
}

HRESULT STDMETHODCALLTYPE StandInWebResourceResponse::put_ReasonPhrase(LPCWSTR reasonPhrase) {
  reasonPhrase_ = textOf(reasonPhrase);
  return S_OK;
}

StandInWebResourceRequestedArgs::StandInWebResourceRequestedArgs(ComPtr<StandInWebResourceRequest> request,
                                                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                                 std::shared_ptr<Settlement> settlement)
    : request_(std::move(request)), context_(context), settlement_(std::move(settlement)) {}

HRESULT STDMETHODCALLTYPE StandInWebResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  if (!request) return E_POINTER;
  *request = ComPtr<StandInWebResourceRequest>(request_).Detach();
  return S_OK;
}

// Null until a handler puts one.
HRESULT STDMETHODCALLTYPE StandInWebResourceRequestedArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
  if (!response) return E_POINTER;
  *response = ComPtr<ICoreWebView2WebResourceResponse>(response_).Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
  // The latest response put before the event settles is the one onSettled reads; putting null
  // takes an earlier answer back.
  response_ = response;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInWebResourceRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  // The settlement is shared with the event, so arguments that a handler holds on to keep it alive
  // too.
  return settlement_->takeDeferral(deferral);
}

HRESULT STDMETHODCALLTYPE
StandInWebResourceRequestedArgs::get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
  if (!context) return E_POINTER;
  *context = context_;
  return S_OK;
}

std::shared_ptr<WebResourceEvent> WebResourceEvent::create(std::wstring uri, std::wstring method,
                                                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                           HeaderList headers) {
  // Made with new because the constructor is private, which make_shared couldn't call.
  std::shared_ptr<WebResourceEvent> event(new WebResourceEvent());
  // Comes before the arguments, which are given the event's settlement().
  event->armSettlement();
  event->arguments_ = make<StandInWebResourceRequestedArgs>(
      make<StandInWebResourceRequest>(std::move(uri), std::move(method), std::move(headers)), context,
      event->settlement());
  return event;
}

WebResourceOutcome WebResourceEvent::outcome() const {
  // The stored outcome is filled by onSettled; before that only raised is known, and the other
  // fields keep their defaults.
  if (settled()) return outcome_;
  WebResourceOutcome pending;
  pending.raised = raised_;
  return pending;
}

// Takes a snapshot, so later changes to the response object don't show in outcome(). raised_ is
// copied here and so must be set before the settlement can finish.
void WebResourceEvent::onSettled() {
  WebResourceOutcome outcome;
  outcome.raised = raised_;
  outcome.settled = true;
  ICoreWebView2WebResourceResponse* response = arguments_->response();
  if (response) {
    outcome.answered = true;
    // Read through the interface, as the runtime would, whoever made it.
    response->get_StatusCode(&outcome.status);
    LPWSTR reason = nullptr;
    if (SUCCEEDED(response->get_ReasonPhrase(&reason)) && reason) outcome.reason = reason;
    // Runs on failure as well, since CoTaskMemFree ignores null.
    CoTaskMemFree(reason);
    ComPtr<ICoreWebView2HttpResponseHeaders> headers;
    if (SUCCEEDED(response->get_Headers(&headers)) && headers) {
      if (auto* ours = dynamic_cast<StandInResponseHeaders*>(headers.Get())) {
        outcome.headers = ours->text();
        outcome.headerList = ours->headers();
      }
    }
    ComPtr<IStream> content;
    // A null stream counts as an empty body read with S_OK.
    if (SUCCEEDED(response->get_Content(&content))) outcome.bodyRead = readWholeStream(content.Get(), outcome.body);
  }
  outcome_ = std::move(outcome);
}

}  // namespace helmark::win32::standin
