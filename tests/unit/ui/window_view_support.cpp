/*
 * Implements FakeWindowView, which turns each call the rules make on the window, the audio backend
 * or the box presenter into a text event in one Events list. The constructor installs its own
 * Recorder and Boxes as the process-wide audio backend and box presenter. The destructor sets both
 * back to nullptr before deleting them, so neither global points at a freed object. One view
 * should therefore be alive at a time.
 */
#include "window_view_support.h"

#include "app/ProgramState.h"
#include "platform/Mci.h"
#include "ui/core/TrayRules.h"

class FakeWindowView::Recorder final : public AudioBackend {
  public:
    explicit Recorder(FakeWindowView& view) : view_(view) {}
    // Only MissingFile is reported as not found. Every other path probes as present, and playing a
    // file or a tone always succeeds.
    uint32_t ProbeFile(const std::string& path) override {
        return path == view_.MissingFile ? MCIERR_FILE_NOT_FOUND : 0;
    }
    uint32_t PlayFile(const std::string& path) override {
        view_.Events.push_back("file " + path);
        return 0;
    }
    uint32_t PlayTone(int32_t frequency, int32_t milliseconds) override {
        view_.Events.push_back("tone " + std::to_string(frequency) + " " +
                               std::to_string(milliseconds));
        return 0;
    }
    void Pause(int32_t milliseconds) override {
        view_.Events.push_back("pause " + std::to_string(milliseconds));
    }

  private:
    FakeWindowView& view_;
};

class FakeWindowView::Boxes final : public BoxPresenter {
  public:
    explicit Boxes(FakeWindowView& view) : view_(view) {}
    void ShowError(const std::string& text) override { Record(text, "Error"); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        Record(text, caption);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        Record(text, caption);
        // Yes/no questions are always answered yes, so rules that ask go on as if confirmed.
        return true;
    }

  private:
    void Record(const std::string& text, const std::string& caption) {
        view_.Events.push_back("box " + text + "|" + caption);
    }
    FakeWindowView& view_;
};

FakeWindowView::FakeWindowView() : audio_(new Recorder(*this)), boxes_(new Boxes(*this)) {
    SetAudioBackend(audio_);
    SetBoxPresenter(boxes_);
}

FakeWindowView::~FakeWindowView() {
    SetAudioBackend(nullptr);
    SetBoxPresenter(nullptr);
    delete audio_;
    delete boxes_;
}

void FakeWindowView::ShowLine(const std::string& name, const std::string& text,
                              const std::string& addressee) {
    Events.push_back("line " + name + "|" + text + "|" + addressee);
}

void FakeWindowView::UpdateTrayHint(int32_t count) {
    // Goes through TrayHintText and then SetTrayHint, so the recorded hint carries the formatted
    // count. For example, a count of 5 records the hint for 4 users.
    SetTrayHint(TrayHintText(count));
}

void FakeWindowView::SetTrayActive(bool active) {
    Events.push_back(std::string("active ") + (active ? "1" : "0"));
}

void FakeWindowView::SetTrayEnabled(bool enabled) {
    Events.push_back(std::string("enabled ") + (enabled ? "1" : "0"));
}

void FakeWindowView::SetTrayAnimated(bool animated) {
    Events.push_back(std::string("animated ") + (animated ? "1" : "0"));
}

void FakeWindowView::SetTrayHint(const std::string& hint) {
    Events.push_back("hint " + hint);
}

void FakeWindowView::ShowAppWindow(int how) {
    // Any other show mode is recorded as "show other", so a test expecting one of the three named
    // modes fails visibly.
    const char* word = how == SW_HIDE       ? "hide"
                       : how == SW_MINIMIZE ? "minimize"
                       : how == SW_RESTORE  ? "restore"
                                            : "other";
    Events.push_back(std::string("show ") + word);
}

void FakeWindowView::SetForegroundWindow() {
    Events.push_back("front");
}

// Freeing before initialising drops whatever state an earlier test left behind. It then creates a
// fresh, empty roster list.
void ResetWindowState() {
    FreeState();
    InitState();
    State.UserList = std::make_unique<GrowList<UserEntry>>(10);
}
