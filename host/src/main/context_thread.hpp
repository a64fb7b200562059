#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace helmark {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `job` on a new thread with the given stack size and waits for it.
// Returns false with `error` set when the thread cannot be started.
bool runOnThreadWithStack(std::size_t stackSize, const std::function<void()>& job, std::string& error);

}  // namespace helmark
