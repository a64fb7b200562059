#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <utility>

namespace helmark::win32 {

using Microsoft::WRL::ComPtr;

// The interface `object` offers under `iid`, or null. (MinGW knows no
// __uuidof for the SDK's interfaces, so the IID is named.)
template <typename Interface>
ComPtr<Interface> queryInterface(IUnknown* object, REFIID iid) {
  ComPtr<Interface> result;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(result.GetAddressOf()));
  return result;
}

// Takes over the one reference the caller owns. (MinGW's ComPtr::Attach adds
// a reference of its own, unlike the platform's, and would leak the object.)
template <typename Interface>
ComPtr<Interface> adopt(Interface* owned) {
  ComPtr<Interface> pointer;
  *pointer.GetAddressOf() = owned;
  return pointer;
}

namespace detail {

template <typename Interface, typename Method>
struct CallbackOf;

// A COM object of a one-method handler interface whose Invoke calls a function.
template <typename Interface, typename... Arguments>
struct CallbackOf<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Arguments...)> {
  template <typename Function>
  class Object final : public Interface {
   public:
    Object(REFIID iid, Function function) : iid_(iid), function_(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      if (!out) return E_POINTER;
      if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
      }
      *out = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
      const ULONG left = --references_;
      if (left == 0) delete this;
      return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override { return function_(arguments...); }

   private:
    IID iid_;
    Function function_;
    std::atomic<ULONG> references_{1};
  };
};

}  // namespace detail

// A handler object for the runtime's callbacks and events:
// makeCallback<ICoreWebView2XEventHandler>(IID_ICoreWebView2XEventHandler, lambda).
template <typename Interface, typename Function>
ComPtr<Interface> makeCallback(REFIID iid, Function function) {
  using Object = typename detail::CallbackOf<Interface, decltype(&Interface::Invoke)>::template Object<Function>;
  return adopt<Interface>(new Object(iid, std::move(function)));
}

// Text that the runtime hands out and the receiver frees with CoTaskMemFree.
class CoTaskText {
 public:
  CoTaskText() = default;
  ~CoTaskText() { CoTaskMemFree(text_); }
  CoTaskText(const CoTaskText&) = delete;
  CoTaskText& operator=(const CoTaskText&) = delete;

  LPWSTR* out() { return &text_; }
  const wchar_t* get() const { return text_ ? text_ : L""; }
  bool empty() const { return !text_ || !*text_; }

 private:
  LPWSTR text_ = nullptr;
};

}  // namespace helmark::win32
