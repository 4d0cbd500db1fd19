#pragma once

#include "app/ErrorBox.h"

// The program's boxes as Qt message boxes. The error box has no parent, so it
// disables none of the program's windows.
class QtBoxes final : public BoxPresenter {
  public:
    void ShowError(const std::string& text) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
};
