#pragma once

#include <chrono>
#include <cstddef>

#include "core/restart_budget.hpp"

namespace helmark {

// A crashed web-content process is reloaded at most this often within the
// window; past that the host stops and asks the agent, so a page that kills
// its process at every load cannot keep the machine busy.
inline constexpr std::size_t kWebProcessReloads = 3;
inline constexpr std::chrono::seconds kWebProcessReloadWindow{60};

inline RestartBudget webProcessRestartBudget() { return RestartBudget(kWebProcessReloads, kWebProcessReloadWindow); }

}  // namespace helmark
