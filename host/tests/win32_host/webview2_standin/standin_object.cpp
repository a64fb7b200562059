// Plumbing shared by the stand-in's COM objects.
#include "webview2_standin/standin_object.hpp"

#include <cstring>

namespace helmark::win32::standin {
namespace {

// Atomic, so that objects made and released on different threads keep the count right without a
// lock.
std::atomic<long> liveStandInObjects{0};

}  // namespace

namespace detail {

void countLiveObject(long change) { liveStandInObjects += change; }

}  // namespace detail

std::size_t liveObjects() { return static_cast<std::size_t>(liveStandInObjects.load()); }

HRESULT copyText(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // One character more than the length, for the terminating null: "abc" takes (3 + 1) * 2 = 8
  // bytes, and empty text still gets a buffer of 2.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

HRESULT copyFlag(bool flag, BOOL* out) {
  if (!out) return E_POINTER;
  *out = flag ? TRUE : FALSE;
  return S_OK;
}

std::wstring textOf(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace helmark::win32::standin
