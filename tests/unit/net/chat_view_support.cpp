/*
 * Implements the test doubles for the chat code. FakeChatView keeps roster rows with a selection
 * flag per row, plus every pane line and tray hint. CallLogView only logs each call as text.
 * RecordingBoxes installs itself as the box presenter while it lives. The helpers rebuild the
 * program state with its separators, make roster entries and list the roster.
 */
#include "chat_view_support.h"

#include <gtest/gtest.h>

#include "app/ProgramState.h"
#include "net/Roster.h"

void FakeChatView::ShowLine(const std::string& name, const std::string& text,
                            const std::string& addressee) {
    Lines.push_back({name, text, addressee});
}

void FakeChatView::InsertRosterRow(int32_t index, const std::string& windowText) {
    // An index equal to the row count appends. On failure, ASSERT returns from this void method
    // before changing anything.
    ASSERT_GE(index, 0);
    ASSERT_LE(index, static_cast<int32_t>(Rows.size()));
    Rows.insert(Rows.begin() + index, windowText);
    // Selected stays parallel to Rows, so a selection moves with its row.
    Selected.insert(Selected.begin() + index, false);
}

void FakeChatView::DeleteRosterRow(int32_t index) {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int32_t>(Rows.size()));
    Rows.erase(Rows.begin() + index);
    Selected.erase(Selected.begin() + index);
}

bool FakeChatView::IsRosterRowSelected(int32_t index) const {
    // An out-of-range index reads as not selected rather than failing.
    return index >= 0 && index < static_cast<int32_t>(Selected.size()) && Selected[index];
}

int32_t FakeChatView::SelectedRosterRowCount() const {
    int32_t n = 0;
    for (bool s : Selected) n += s ? 1 : 0;
    return n;
}

void FakeChatView::UpdateTrayHint(int32_t count) {
    TrayHints.push_back(count);
}

void FakeChatView::Select(int32_t index) {
    // at() throws if the index is past the current rows.
    Selected.at(index) = true;
}

void CallLogView::ShowLine(const std::string& name, const std::string& text,
                           const std::string& addressee) {
    Calls.push_back("line " + name + "|" + text + "|" + addressee);
}

void CallLogView::InsertRosterRow(int32_t index, const std::string& windowText) {
    Calls.push_back("insert " + std::to_string(index) + " " + windowText);
}

void CallLogView::DeleteRosterRow(int32_t index) {
    Calls.push_back("delete " + std::to_string(index));
}

void CallLogView::UpdateTrayHint(int32_t count) {
    Calls.push_back("hint " + std::to_string(count));
}

RecordingBoxes::RecordingBoxes() {
    // A later instance replaces this one, and destroying any instance sets the presenter back to
    // nullptr.
    SetBoxPresenter(this);
}
RecordingBoxes::~RecordingBoxes() {
    SetBoxPresenter(nullptr);
}

void RecordingBoxes::ShowError(const std::string& text) {
    Errors.push_back(text);
    // The hook runs after the text is recorded, so it already sees this error in Errors.
    if (WhileOpen) WhileOpen();
}

// Messages land in Errors as well, and their caption is dropped.
void RecordingBoxes::ShowMessage(const std::string& text, const std::string&) {
    Errors.push_back(text);
}

bool RecordingBoxes::AskYesNo(const std::string&, const std::string&) {
    // Every question is answered yes.
    return true;
}

void ResetChatState(FakeChatView& view) {
    FreeState();
    // FreeState first releases whatever an earlier test left behind.
    InitState();
    State.UserList = std::make_unique<GrowList<UserEntry>>(10);
    State.UserName = "Mira";
    // CurrentName points into UserName's buffer, so it must be reset whenever UserName is
    // reassigned.
    State.CurrentName = State.UserName.c_str();
    // The view is emptied before CreateSeparators, so the separator rows are its only rows.
    view = FakeChatView();
    CreateSeparators(view);
}

std::unique_ptr<UserEntry> Reply(const std::string& name, const std::string& address,
                                 int16_t status, uint32_t lastSeen, const std::string& system,
                                 const std::string& info) {
    auto entry = std::make_unique<UserEntry>();
    entry->Name = name;
    entry->Address = address;
    entry->System = system;
    entry->Status = status;
    entry->Info = info;
    entry->LastSeen = lastSeen;
    return entry;
}

std::vector<std::string> RosterNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < State.UserList->GetCount(); ++i) {
        const UserEntry* e = State.UserList->GetAt(i);
        names.push_back(e->Name + "@" + e->Address);
    }
    return names;
}
