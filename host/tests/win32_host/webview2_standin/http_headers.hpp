// Stands in for the runtime's HTTP header collections: a request's headers
// (ICoreWebView2HttpRequestHeaders), a response's headers
// (ICoreWebView2HttpResponseHeaders) and their iterator.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

// The headers of raw header text, one "Name: value" a line (\n or \r\n), as
// CreateWebResourceResponse takes them.
HeaderList parseHeaderText(const std::wstring& text);
// Header names compare without case, as HTTP's do.
bool sameHeaderName(const std::wstring& left, const std::wstring& right);
// The first value of the header, or null.
const std::wstring* findHeader(const HeaderList& headers, const std::wstring& name);

class StandInHeadersIterator final : public StandInObject<NotImplemented_ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit StandInHeadersIterator(HeaderList headers);

  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* hasCurrent) override;
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasNext) override;

 private:
  HeaderList headers_;
  std::size_t position_ = 0;
};

class StandInRequestHeaders final : public StandInObject<NotImplemented_ICoreWebView2HttpRequestHeaders> {
 public:
  explicit StandInRequestHeaders(HeaderList headers);

  const HeaderList& headers() const { return headers_; }

  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) override;

 private:
  HeaderList headers_;
};

class StandInResponseHeaders final : public StandInObject<NotImplemented_ICoreWebView2HttpResponseHeaders> {
 public:
  // The raw text given to CreateWebResourceResponse.
  explicit StandInResponseHeaders(std::wstring text);

  // The raw text with each appended header added as a line of its own.
  std::wstring text() const;
  const HeaderList& headers() const { return headers_; }

  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) override;
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) override;

 private:
  std::wstring text_;
  std::vector<std::wstring> appended_;
  HeaderList headers_;
};

}  // namespace helmark::win32::standin
