#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace helmark::win32 {

// A yes-or-no question to the agent, as a task dialog over the window.
struct Question {
  std::wstring title;
  std::wstring instruction;
  std::wstring detail;
  std::wstring refuseLabel;
  std::wstring acceptLabel;
  PCWSTR icon = nullptr;  // TD_*_ICON
};

// Asks from the message loop once the current message is done (a handler of
// the runtime must return first); `answer` gets true when the agent accepts.
// Closing the dialog, or a dialog that cannot be shown, refuses.
void askLater(HWND owner, Question question, std::function<void(bool)> answer);

}  // namespace helmark::win32
