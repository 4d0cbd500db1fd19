// The roster list, the refresh, sending and the input history.
#include <QListWidget>

#include "app/ProgramState.h"
#include "net/Discovery.h"
#include "net/Roster.h"
#include "ui/MainForm.h"

void TMainForm::CreateSeparators() { ::CreateSeparators(*this); }

void TMainForm::SearchTimer() { RefreshUserList(*this); }
void TMainForm::SendMessageClick1() { SendMessageClick(2); }
void TMainForm::SendMessageClick2() { SendMessageClick(1); }
void TMainForm::SendMessageClick(int) {}
bool TMainForm::Edit1KeyDown(int, Qt::KeyboardModifiers) { return false; }

void TMainForm::InsertRosterRow(int32_t index, const std::string& windowText) {
    ListBox1->insertItem(index, QString::fromStdString(windowText));
}

void TMainForm::DeleteRosterRow(int32_t index) { delete ListBox1->takeItem(index); }

bool TMainForm::IsRosterRowSelected(int32_t index) const {
    const QListWidgetItem* item = ListBox1->item(index);
    return item != nullptr && item->isSelected();
}

int32_t TMainForm::SelectedRosterRowCount() const {
    return static_cast<int32_t>(ListBox1->selectedItems().size());
}
