#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ErrorBox.h"
#include "app/Records.h"
#include "net/ChatView.h"

// A window stand-in that keeps the roster rows and records every pane line and
// tray hint, so the roster, refresh and sending code can be checked without Qt.
struct PaneLine {
    std::string Name, Text, Addressee;
    bool operator==(const PaneLine&) const = default;
};

class FakeChatView : public ChatView {
  public:
    void ShowLine(const std::string& name, const std::string& text,
                  const std::string& addressee) override;
    void InsertRosterRow(int32_t index, const std::string& windowText) override;
    void DeleteRosterRow(int32_t index) override;
    bool IsRosterRowSelected(int32_t index) const override;
    int32_t SelectedRosterRowCount() const override;
    void UpdateTrayHint(int32_t count) override;

    // Selection follows the rows, like a list box's.
    void Select(int32_t index);

    std::vector<std::string> Rows;
    std::vector<bool> Selected;
    std::vector<PaneLine> Lines;
    std::vector<int32_t> TrayHints;
};

// A window stand-in that keeps no rows, only its calls in the order made, as texts:
// "line name|text|addressee", "insert index text", "delete index", "hint count".
// Cheap at any roster size.
class CallLogView : public ChatView {
  public:
    void ShowLine(const std::string& name, const std::string& text,
                  const std::string& addressee) override;
    void InsertRosterRow(int32_t index, const std::string& windowText) override;
    void DeleteRosterRow(int32_t index) override;
    bool IsRosterRowSelected(int32_t) const override { return false; }
    int32_t SelectedRosterRowCount() const override { return 0; }
    void UpdateTrayHint(int32_t count) override;

    std::vector<std::string> Calls;
};

// Records error boxes instead of showing them; a hook may act while a box is
// "open", as the window's events go on meanwhile.
class RecordingBoxes : public BoxPresenter {
  public:
    RecordingBoxes();
    ~RecordingBoxes() override;
    void ShowError(const std::string& text) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;

    std::vector<std::string> Errors;
    std::function<void()> WhileOpen;
};

// A fresh program state with an empty roster holding only the two separators.
void ResetChatState(FakeChatView& view);
// A roster entry as the receiver thread makes it from an identity reply.
std::unique_ptr<UserEntry> Reply(const std::string& name, const std::string& address,
                                 int16_t status, uint32_t lastSeen = 0,
                                 const std::string& system = "Linux", const std::string& info = "");
// The roster as "name@address" texts, separators included.
std::vector<std::string> RosterNames();
