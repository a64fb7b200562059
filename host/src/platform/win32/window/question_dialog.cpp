#include "platform/win32/window/question_dialog.hpp"

#include <commctrl.h>

#include <utility>

#include "platform/win32/window/run_later.hpp"

namespace helmark::win32 {

void askLater(HWND owner, Question question, std::function<void(bool)> answer) {
  runLater([owner, question = std::move(question), answer = std::move(answer)] {
    const TASKDIALOG_BUTTON buttons[] = {{IDNO, question.refuseLabel.c_str()}, {IDYES, question.acceptLabel.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.pszWindowTitle = question.title.c_str();
    config.pszMainIcon = question.icon;
    config.pszMainInstruction = question.instruction.c_str();
    config.pszContent = question.detail.c_str();
    config.pButtons = buttons;
    config.cButtons = 2;
    config.nDefaultButton = IDNO;
    int pressed = IDNO;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) pressed = IDNO;
    answer(pressed == IDYES);
  });
}

}  // namespace helmark::win32
