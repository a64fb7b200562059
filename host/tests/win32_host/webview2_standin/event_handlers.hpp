// The runtime's bookkeeping of one event's handlers (add_X/remove_X with an
// EventRegistrationToken), and raising the event to them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "webview2_standin/standin_object.hpp"

namespace helmark::win32::standin {

namespace detail {
// Tokens are unique across all events and objects, as the runtime's are.
std::int64_t nextEventToken();
}  // namespace detail

template <typename Handler>
class EventHandlers {
 public:
  EventHandlers() = default;
  EventHandlers(const EventHandlers&) = delete;
  EventHandlers& operator=(const EventHandlers&) = delete;

  // Holds a reference to the handler until it is removed or the source closes.
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_INVALIDARG;
    token->value = detail::nextEventToken();
    entries_.push_back({token->value, ComPtr<Handler>(handler)});
    return S_OK;
  }

  // An unknown token is no error, as with the runtime.
  HRESULT remove(EventRegistrationToken token) {
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (entry->token != token.value) continue;
      // Released after the list is consistent again: the handler's release
      // may run the glue's code, which may come back here.
      ComPtr<Handler> released = std::move(entry->handler);
      entries_.erase(entry);
      return S_OK;
    }
    return S_OK;
  }

  // Releases every handler (the source closed), breaking the cycles of
  // handlers that hold their source.
  void clear() {
    std::vector<Entry> released = std::move(entries_);
    entries_.clear();
  }

  std::size_t size() const { return entries_.size(); }

  // Invokes the handlers registered when the event starts, in the order they
  // were added; one removed by an earlier handler is skipped. The runtime
  // goes on whatever a handler returns; the first failure is returned here.
  template <typename Sender, typename Arguments>
  HRESULT raise(Sender* sender, Arguments* arguments) {
    const std::vector<Entry> snapshot = entries_;
    HRESULT first = S_OK;
    for (const Entry& entry : snapshot) {
      if (!registered(entry.token)) continue;
      const HRESULT result = entry.handler->Invoke(sender, arguments);
      if (FAILED(result) && SUCCEEDED(first)) first = result;
    }
    return first;
  }

 private:
  struct Entry {
    std::int64_t token;
    ComPtr<Handler> handler;
  };

  bool registered(std::int64_t token) const {
    for (const Entry& entry : entries_)
      if (entry.token == token) return true;
    return false;
  }

  std::vector<Entry> entries_;
};

}  // namespace helmark::win32::standin
