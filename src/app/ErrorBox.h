#pragma once

#include <cstdint>
#include <string>

// How the program's boxes reach the user. The Qt layer installs message boxes;
// tests install a recorder so that nothing blocks.
class BoxPresenter {
  public:
    virtual ~BoxPresenter() = default;
    // A box without owner window: caption "Error", stop icon, one OK button. It
    // disables none of the program's windows; the call returns once it is closed.
    virtual void ShowError(const std::string& text) = 0;
    // The application's own message box with the given caption and an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

// Installs the presenter used from now on; null restores the default, which
// writes the texts to standard error and answers questions with Yes.
void SetBoxPresenter(BoxPresenter* presenter);
BoxPresenter& Boxes();

void ErrorBox(const std::string& text);
void ResourceErrorBox(int32_t id);
