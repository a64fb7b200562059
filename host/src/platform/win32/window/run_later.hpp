#pragma once

#include <functional>

namespace helmark::win32 {

// Runs `work` on this thread's message loop once the current message is
// done: the runtime's event handlers must return before a modal dialog or
// anything else that pumps messages may run.
void runLater(std::function<void()> work);

}  // namespace helmark::win32
