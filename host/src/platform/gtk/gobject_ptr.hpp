#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace helmark::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Connects a C++ callable to a GLib signal; the connection owns the callable
// and frees it when the connection goes away.
template <typename Signature, typename Callable>
gulong connectSignal(gpointer instance, const char* signal, Callable&& callable);

template <typename Result, typename... Args, typename Callable>
gulong connectSignalImpl(gpointer instance, const char* signal, Callable&& callable, Result (*)(Args...)) {
  using Stored = std::decay_t<Callable>;
  auto* stored = new Stored(std::forward<Callable>(callable));
  auto trampoline = +[](Args... args, gpointer data) -> Result { return (*static_cast<Stored*>(data))(args...); };
  return g_signal_connect_data(instance, signal, G_CALLBACK(trampoline), stored,
                               [](gpointer data, GClosure*) { delete static_cast<Stored*>(data); },
                               GConnectFlags(0));
}

template <typename Signature, typename Callable>
gulong connectSignal(gpointer instance, const char* signal, Callable&& callable) {
  return connectSignalImpl(instance, signal, std::forward<Callable>(callable), static_cast<Signature*>(nullptr));
}

}  // namespace helmark::gtk
