#pragma once

#include "app/ErrorBox.h"

// The program's boxes as Qt message boxes.
//
// The error box has no parent and is not modal: while it waits for its OK, every
// window of the program keeps taking input, and the code that raised it waits in a
// local event loop. That loop ends when the box is closed (OK, Esc, the window's
// close button) or when the application has been told to quit. A box raised while
// another one waits (a second send from the still usable main window) runs its own
// loop inside the first; each call returns once its box is closed and every box
// opened after it has returned. When one of the program's windows stays on top,
// the box does too, so that it never opens hidden behind it.
//
// The message box and the question stay application-modal.
class QtBoxes final : public BoxPresenter {
  public:
    void ShowError(const std::string& text) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
};
