// The runtime's bookkeeping of event handlers: the tokens it hands out.
#include "webview2_standin/event_handlers.hpp"

#include <atomic>

namespace helmark::win32::standin::detail {

std::int64_t nextEventToken() {
  static std::atomic<std::int64_t> last{0};
  return ++last;
}

}  // namespace helmark::win32::standin::detail
