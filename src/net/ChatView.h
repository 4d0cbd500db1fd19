#pragma once

#include <cstdint>
#include <string>

// What the roster, the refresh and the sending need from the main window. All
// texts handed to ShowLine are in the OEM code page.
class ChatView {
  public:
    virtual ~ChatView() = default;
    // One line at the top of the message pane (and in the log while it is open).
    virtual void ShowLine(const std::string& name, const std::string& text,
                          const std::string& addressee) = 0;
    // The roster list box runs parallel to UserList; rows take window text.
    virtual void InsertRosterRow(int32_t index, const std::string& windowText) = 0;
    virtual void DeleteRosterRow(int32_t index) = 0;
    virtual bool IsRosterRowSelected(int32_t index) const = 0;
    virtual int32_t SelectedRosterRowCount() const = 0;
    // The tray hint from the number of UserList entries, separators included.
    virtual void UpdateTrayHint(int32_t count) = 0;
};
