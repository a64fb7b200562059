#include "platform/win32/window/run_later.hpp"

#include <windows.h>

#include <map>
#include <utility>

namespace helmark::win32 {
namespace {

// Thread timers of the loop's thread, each waiting for its one run.
std::map<UINT_PTR, std::function<void()>>& waitingWork() {
  static std::map<UINT_PTR, std::function<void()>> work;
  return work;
}

void CALLBACK runWaiting(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  auto& waiting = waitingWork();
  const auto found = waiting.find(timer);
  if (found == waiting.end()) return;
  std::function<void()> work = std::move(found->second);
  waiting.erase(found);
  work();
}

}  // namespace

void runLater(std::function<void()> work) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 0, runWaiting);
  if (timer == 0) {
    work();  // no timer left: now rather than never
    return;
  }
  waitingWork()[timer] = std::move(work);
}

}  // namespace helmark::win32
