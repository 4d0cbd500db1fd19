#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ErrorBox.h"
#include "platform/Audio.h"
#include "ui/core/WindowView.h"

// A window stand-in for the incoming-message, alert and tray rules. Everything
// the rules do to it, the boxes they show and the sounds they play is written
// into one list of events, so a test sees what happened and in which order:
//   "line <name>|<text>|<addressee>", "hint <text>", "active 0|1", "enabled 0|1",
//   "animated 0|1", "show hide|minimize|restore", "front",
//   "box <text>|<caption>", "file <path>", "tone <hz> <ms>", "pause <ms>".
class FakeWindowView : public WindowView {
  public:
    FakeWindowView();
    ~FakeWindowView() override;

    void ShowLine(const std::string& name, const std::string& text,
                  const std::string& addressee) override;
    void InsertRosterRow(int32_t, const std::string&) override {}
    void DeleteRosterRow(int32_t) override {}
    bool IsRosterRowSelected(int32_t) const override { return false; }
    int32_t SelectedRosterRowCount() const override { return 0; }
    void UpdateTrayHint(int32_t count) override;

    void SetTrayActive(bool active) override;
    void SetTrayEnabled(bool enabled) override;
    void SetTrayAnimated(bool animated) override;
    void SetTrayHint(const std::string& hint) override;
    bool TrayHostAvailable() const override { return HostAvailable; }
    bool ApplicationActive() const override { return Active; }
    bool WindowMinimized() const override { return Minimized; }
    void ShowAppWindow(int how) override;
    void SetForegroundWindow() override;

    bool HostAvailable = true;
    bool Active = false;
    bool Minimized = false;
    // A file path the recording audio reports as missing.
    std::string MissingFile;
    std::vector<std::string> Events;

  private:
    class Recorder;
    class Boxes;
    AudioBackend* audio_;
    BoxPresenter* boxes_;
};

// A fresh program state with an empty roster list; status Online, every alert off.
void ResetWindowState();
