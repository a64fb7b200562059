#pragma once

#include <cstddef>
#include <functional>

#include "core/result.hpp"

namespace helmark {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `job` on a new thread with the given stack size and waits for it; an
// error when the thread cannot be started.
Result<void> runOnThreadWithStack(std::size_t stackSize, const std::function<void()>& job);

}  // namespace helmark
