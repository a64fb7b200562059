#pragma once

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace helmark::gtk {

// A handle held in a member, a container or a closure is one of these; a
// handle local to one function is a g_autoptr / g_autofree.

// Owns one reference to a GLib handle of type T and gives it back with Unref.
template <typename T, auto Unref>
struct GUnref {
  void operator()(T* handle) const { Unref(handle); }
};
template <typename T, auto Unref>
using GHandle = std::unique_ptr<T, GUnref<T, Unref>>;

template <typename T>
void unrefObject(T* object) {
  g_object_unref(object);
}

// The handles in use, one alias each.
template <typename T>
using GObjectPtr = GHandle<T, &unrefObject<T>>;
using GBytesPtr = GHandle<GBytes, &g_bytes_unref>;
using GVariantPtr = GHandle<GVariant, &g_variant_unref>;
using GVariantIterPtr = GHandle<GVariantIter, &g_variant_iter_free>;
using GErrorPtr = GHandle<GError, &g_error_free>;
using UserScriptPtr = GHandle<WebKitUserScript, &webkit_user_script_unref>;
using ScriptMessageReplyPtr = GHandle<WebKitScriptMessageReply, &webkit_script_message_reply_unref>;

// A further reference to an object someone else holds.
template <typename T>
GObjectPtr<T> retainObject(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Connects a C++ callable to a GLib signal; the connection owns the callable
// and frees it when the connection goes away.
template <typename Signature, typename Callable>
gulong connectSignal(gpointer instance, const char* signal, Callable&& callable);

template <typename Returned, typename... Args, typename Callable>
gulong connectSignalImpl(gpointer instance, const char* signal, Callable&& callable, Returned (*)(Args...)) {
  using Stored = std::decay_t<Callable>;
  auto* stored = new Stored(std::forward<Callable>(callable));
  auto trampoline = +[](Args... args, gpointer data) -> Returned { return (*static_cast<Stored*>(data))(args...); };
  return g_signal_connect_data(
      instance, signal, G_CALLBACK(trampoline), stored,
      [](gpointer data, GClosure*) { delete static_cast<Stored*>(data); }, GConnectFlags(0));
}

template <typename Signature, typename Callable>
gulong connectSignal(gpointer instance, const char* signal, Callable&& callable) {
  return connectSignalImpl(instance, signal, std::forward<Callable>(callable), static_cast<Signature*>(nullptr));
}

// A signal handler on an object, disconnected when this goes away.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(retainObject(static_cast<GObject*>(instance))), id_(id) {}
  // connectSignal, for a handler that must not run once its owner, who keeps
  // the connection, is gone while the object lives on.
  template <typename Signature, typename Callable>
  static SignalConnection connect(gpointer instance, const char* signal, Callable&& callable) {
    return SignalConnection(instance, connectSignal<Signature>(instance, signal, std::forward<Callable>(callable)));
  }
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::move(other.instance_)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      reset();
      instance_ = std::move(other.instance_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { reset(); }

  // A disposed object (a destroyed widget) has dropped its handlers already.
  void reset() {
    if (instance_ && id_ && g_signal_handler_is_connected(instance_.get(), id_)) {
      g_signal_handler_disconnect(instance_.get(), id_);
    }
    instance_.reset();
    id_ = 0;
  }

 private:
  GObjectPtr<GObject> instance_;
  gulong id_ = 0;
};

// A main-context source (a timeout, an idle), removed when this goes away.
class SourceId {
 public:
  SourceId() = default;
  SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  SourceId& operator=(SourceId&& other) noexcept {
    if (this != &other) reset(std::exchange(other.id_, 0));
    return *this;
  }
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  ~SourceId() { reset(); }

  void reset(guint id = 0) {
    if (id_) g_source_remove(id_);
    id_ = id;
  }
  // The source removed itself (its callback returned G_SOURCE_REMOVE).
  void forget() { id_ = 0; }
  bool active() const { return id_ != 0; }

 private:
  guint id_ = 0;
};

}  // namespace helmark::gtk
