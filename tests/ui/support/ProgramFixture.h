#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/ErrorBox.h"

class TMainForm;

// Boxes that are recorded instead of shown, so that nothing blocks a test.
class RecordingBoxes final : public BoxPresenter {
  public:
    struct Box {
        std::string kind;  // "error", "message" or "question"
        std::string text;
        std::string caption;
    };
    void ShowError(const std::string& text) override { shown.push_back({"error", text, "Error"}); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        shown.push_back({"message", text, caption});
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        shown.push_back({"question", text, caption});
        return answerYes;
    }
    std::vector<Box> shown;
    bool answerYes = true;
};

// Starts the program as its entry does, in a temporary directory that stands for
// the executable's directory: state, settings from the given vostel.ini text, the
// endpoint on a free loopback port, then the main window and its create handler.
// The destructor shuts down in the program's order.
class ProgramFixture {
  public:
    explicit ProgramFixture(const std::string& iniText = "", bool createWindow = true);
    ~ProgramFixture();
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    TMainForm& Form() { return *form_; }
    // The directory that holds vostel.ini (with its trailing '/').
    std::string Dir() const;
    std::string IniPath() const { return Dir() + "vostel.ini"; }
    // Creates the window and runs its create handler (when not done by the constructor).
    TMainForm& CreateWindow();
    // Destroys the window as the shut-down does (ends the receiver thread).
    void DestroyWindow();

    RecordingBoxes boxes;
    unsigned short port = 0;

  private:
    QTemporaryDir dir_;
    std::unique_ptr<TMainForm> form_;
    bool networkUp_ = false;
};

// A UDP port that is free on this machine at the moment of the call.
unsigned short FreeUdpPort();
