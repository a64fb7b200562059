// Plumbing shared by the stand-in's COM objects: reference counting and
// QueryInterface over the interface's chain of bases, thread affinity, and the
// runtime's way of handing out text (CoTaskMemAlloc'd, freed by the caller).
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "standin_bases.hpp"

namespace helmark::win32::standin {

using Microsoft::WRL::ComPtr;

// How many stand-in COM objects are alive: a test can check that the glue
// released everything it was handed once it has shut down.
std::size_t liveObjects();

namespace detail {
void countLiveObject(long change);
}  // namespace detail

// One COM object implementing `Base` (a NotImplemented_ class) and, through
// QueryInterface, every interface `Base` derives from. The object starts with
// one reference, which make() hands to its caller.
template <typename Base>
class StandInObject : public Base {
 public:
  StandInObject() : ownerThread_(GetCurrentThreadId()) { detail::countLiveObject(+1); }
  StandInObject(const StandInObject&) = delete;
  StandInObject& operator=(const StandInObject&) = delete;
  virtual ~StandInObject() { detail::countLiveObject(-1); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (!Base::offers(iid)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // One chain of single inheritance: every interface of it starts at the
    // same address.
    *out = static_cast<Base*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // For tests that check the glue's reference counting.
  ULONG references() const { return references_; }

 protected:
  // The runtime's objects answer only on the thread that created them.
  bool onOwnerThread() const { return GetCurrentThreadId() == ownerThread_; }
  DWORD ownerThread() const { return ownerThread_; }

 private:
  const DWORD ownerThread_;
  std::atomic<ULONG> references_{1};
};

// A new stand-in object, holding the one reference it starts with. (Not
// through ComPtr::Attach: MinGW's adds a reference, unlike Microsoft's.)
template <typename T, typename... Arguments>
ComPtr<T> make(Arguments&&... arguments) {
  ComPtr<T> object;
  *object.GetAddressOf() = new T(std::forward<Arguments>(arguments)...);
  return object;
}

// The objects of one class that are alive, in order of creation, so that a
// test reaches what the glue created (the newest web view, ...) without the
// stand-in keeping a reference of its own that would hide a leak.
template <typename T>
class Tracked {
 public:
  static ComPtr<T> latest() {
    std::lock_guard lock(mutex_);
    return objects_.empty() ? ComPtr<T>() : ComPtr<T>(objects_.back());
  }
  static std::size_t alive() {
    std::lock_guard lock(mutex_);
    return objects_.size();
  }

 protected:
  Tracked() {
    std::lock_guard lock(mutex_);
    objects_.push_back(static_cast<T*>(this));
  }
  ~Tracked() {
    std::lock_guard lock(mutex_);
    objects_.erase(std::remove(objects_.begin(), objects_.end(), static_cast<T*>(this)), objects_.end());
  }

 private:
  static inline std::mutex mutex_;
  static inline std::vector<T*> objects_;
};

// Text as the runtime returns it: CoTaskMemAlloc'd; E_POINTER without `out`.
HRESULT copyText(const std::wstring& text, LPWSTR* out);
// A flag as the runtime returns it; E_POINTER without `out`.
HRESULT copyFlag(bool flag, BOOL* out);
// A caller's possibly null text.
std::wstring textOf(LPCWSTR text);
// Failure the runtime's objects answer off their thread or once closed.
inline const HRESULT kWrongThread = RPC_E_WRONG_THREAD;
inline const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

}  // namespace helmark::win32::standin
