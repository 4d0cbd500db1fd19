/*
 * Sends every box the program shows through one replaceable presenter. Until SetBoxPresenter
 * installs another, a fallback prints each text to standard error and answers every question with
 * Yes. ErrorBox and ResourceErrorBox forward to whichever presenter is current.
 */
#include "app/ErrorBox.h"

#include <cstdio>

#include "app/Texts.h"

namespace {

// Used before the window system is up and in programs without a display.
class StderrBoxes final : public BoxPresenter {
  public:
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s (Yes)\n", caption.c_str(), text.c_str());
        return true;
    }
};

StderrBoxes gStderrBoxes;
// Never null, because it starts on the fallback and SetBoxPresenter swaps null for it, so Boxes
// and ErrorBox dereference it unchecked.
BoxPresenter* gPresenter = &gStderrBoxes;

}  // namespace

void SetBoxPresenter(BoxPresenter* presenter) {
    gPresenter = presenter ? presenter : &gStderrBoxes;
}

BoxPresenter& Boxes() {
    return *gPresenter;
}

void ErrorBox(const std::string& text) {
    gPresenter->ShowError(text);
}

void ResourceErrorBox(int32_t id) {
    ErrorBox(LoadResText(id));
}
