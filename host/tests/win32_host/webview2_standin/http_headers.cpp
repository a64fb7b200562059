// Stands in for the runtime's HTTP header collections and their iterator.
#include "webview2_standin/http_headers.hpp"

#include <cwctype>

namespace helmark::win32::standin {
namespace {

// Strips spaces and tabs from both ends and leaves inner ones alone: " a b " becomes "a b".
std::wstring trimmedHeaderText(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L" \t");
  // Text that is blank throughout must stop here: with both positions at npos, substr would throw
  // out_of_range.
  if (first == std::wstring::npos) return {};
  const std::size_t last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

// Copies every match in list order, each with its own spelling of the name, where findHeader stops
// at the first.
HeaderList headersNamed(const HeaderList& headers, const std::wstring& name) {
  HeaderList found;
  for (const auto& header : headers)
    if (sameHeaderName(header.first, name)) found.push_back(header);
  return found;
}

// The list comes by value, so the iterator walks a snapshot that later changes to the collection
// do not touch. Detach passes the new object's reference to the caller, who must release it.
HRESULT newHeadersIterator(HeaderList headers, ICoreWebView2HttpHeadersCollectionIterator** out) {
  if (!out) return E_POINTER;
  *out = make<StandInHeadersIterator>(std::move(headers)).Detach();
  return S_OK;
}

}  // namespace

// Traced for "A: 1\r\nB:2": the first line ends at 5 and loses its \r, the next starts at 6 and
// runs to the end at 9, then start becomes 10 and the loop stops. The result is A with 1 and B
// with 2.
HeaderList parseHeaderText(const std::wstring& text) {
  HeaderList headers;
  std::size_t start = 0;
  // Start may equal the size, after a final newline or for empty text; that pass sees an empty
  // line, adds nothing and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    const std::size_t colon = line.find(L':');
    // Lines with no colon, or starting with one, are dropped without an error. The split is at the
    // first colon, so "Host: a:80" keeps "a:80" as its value.
    if (colon != std::wstring::npos && colon > 0)
      headers.emplace_back(trimmedHeaderText(line.substr(0, colon)), trimmedHeaderText(line.substr(colon + 1)));
    start = end + 1;
  }
  return headers;
}

bool sameHeaderName(const std::wstring& left, const std::wstring& right) {
  // Must come first, as the loop indexes right by the length of left.
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (std::towlower(left[i]) != std::towlower(right[i])) return false;
  return true;
}

// The result points into the given list: changing the list can leave it dangling, and a temporary
// list must not be passed.
const std::wstring* findHeader(const HeaderList& headers, const std::wstring& name) {
  for (const auto& header : headers)
    if (sameHeaderName(header.first, name)) return &header.second;
  return nullptr;
}

StandInHeadersIterator::StandInHeadersIterator(HeaderList headers) : headers_(std::move(headers)) {}

HRESULT STDMETHODCALLTYPE StandInHeadersIterator::GetCurrentHeader(LPWSTR* name, LPWSTR* value) {
  if (!name || !value) return E_POINTER;
  // Covers both an empty list and a position moved past the last header.
  if (position_ >= headers_.size()) return HRESULT_FROM_WIN32(ERROR_INVALID_INDEX);
  const HRESULT copied = copyText(headers_[position_].first, name);
  if (FAILED(copied)) return copied;
  return copyText(headers_[position_].second, value);
}

HRESULT STDMETHODCALLTYPE StandInHeadersIterator::get_HasCurrentHeader(BOOL* hasCurrent) {
  if (!hasCurrent) return E_POINTER;
  *hasCurrent = position_ < headers_.size();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInHeadersIterator::MoveNext(BOOL* hasNext) {
  if (!hasNext) return E_POINTER;
  // The position stops at the size, so extra calls are harmless. With two headers, three calls
  // report true, false, false.
  if (position_ < headers_.size()) ++position_;
  *hasNext = position_ < headers_.size();
  return S_OK;
}

StandInRequestHeaders::StandInRequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}

HRESULT STDMETHODCALLTYPE StandInRequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  if (!value) return E_POINTER;
  const std::wstring* found = findHeader(headers_, textOf(name));
  // Ask Contains first: a header that is not there is a failure.
  if (!found) return E_INVALIDARG;
  return copyText(*found, value);
}

HRESULT STDMETHODCALLTYPE StandInRequestHeaders::GetHeaders(LPCWSTR name,
                                                            ICoreWebView2HttpHeadersCollectionIterator** value) {
  return newHeadersIterator(headersNamed(headers_, textOf(name)), value);
}

HRESULT STDMETHODCALLTYPE StandInRequestHeaders::Contains(LPCWSTR name, BOOL* value) {
  if (!value) return E_POINTER;
  *value = findHeader(headers_, textOf(name)) != nullptr;
  return S_OK;
}

// Overwrites the first match in place, keeping its position and the spelling of its name; a new
// name goes to the end.
HRESULT STDMETHODCALLTYPE StandInRequestHeaders::SetHeader(LPCWSTR name, LPCWSTR value) {
  const std::wstring key = textOf(name);
  if (key.empty()) return E_INVALIDARG;
  for (auto& header : headers_) {
    if (!sameHeaderName(header.first, key)) continue;
    header.second = textOf(value);
    return S_OK;
  }
  headers_.emplace_back(key, textOf(value));
  return S_OK;
}

// Removes all headers of that name, and succeeds even when there were none.
HRESULT STDMETHODCALLTYPE StandInRequestHeaders::RemoveHeader(LPCWSTR name) {
  const std::wstring key = textOf(name);
  std::erase_if(headers_, [&key](const auto& header) { return sameHeaderName(header.first, key); });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInRequestHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) {
  return newHeadersIterator(headers_, value);
}

// Parses the member text_, as the parameter has been moved from by then. This relies on text_
// being declared before headers_, since members are initialized in declaration order.
StandInResponseHeaders::StandInResponseHeaders(std::wstring text)
    : text_(std::move(text)), headers_(parseHeaderText(text_)) {}

std::wstring StandInResponseHeaders::text() const {
  std::wstring text = text_;
  for (const std::wstring& line : appended_) {
    // Adds a break only where one is needed: "A: 1" plus "B: 2" gives "A: 1\r\nB: 2", while text
    // that is empty or already ends in \n gets none.
    if (!text.empty() && text.back() != L'\n') text += L"\r\n";
    text += line;
  }
  return text;
}

// Adds a further entry even if the name exists, so GetHeader still returns the older value and
// GetHeaders returns both. The line and the list entry must be added together to keep text() and
// headers() in step.
HRESULT STDMETHODCALLTYPE StandInResponseHeaders::AppendHeader(LPCWSTR name, LPCWSTR value) {
  const std::wstring key = textOf(name);
  if (key.empty()) return E_INVALIDARG;
  appended_.push_back(key + L": " + textOf(value));
  headers_.emplace_back(key, textOf(value));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInResponseHeaders::Contains(LPCWSTR name, BOOL* value) {
  if (!value) return E_POINTER;
  *value = findHeader(headers_, textOf(name)) != nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInResponseHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  if (!value) return E_POINTER;
  const std::wstring* found = findHeader(headers_, textOf(name));
  if (!found) return E_INVALIDARG;
  return copyText(*found, value);
}

// No match is not a failure, unlike in GetHeader: the caller gets an iterator with no current
// header.
HRESULT STDMETHODCALLTYPE StandInResponseHeaders::GetHeaders(LPCWSTR name,
                                                             ICoreWebView2HttpHeadersCollectionIterator** value) {
  return newHeadersIterator(headersNamed(headers_, textOf(name)), value);
}

HRESULT STDMETHODCALLTYPE StandInResponseHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) {
  return newHeadersIterator(headers_, value);
}

}  // namespace helmark::win32::standin
