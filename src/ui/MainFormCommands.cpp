// Caption, status and name commands, the context menu and the keys.
#include <QApplication>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/OemCodePage.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"

void TMainForm::UpdateCaption() {
    static const char* const kStatusWords[] = {"Online", "Away", "DND"};
    const int status = State.Status.load();
    const char* word = (status >= 0 && status <= 2) ? kStatusWords[status] : "";
    const std::string caption =
        LoadResText(70) + OemToChar(CurrentNameText()) + " (" + word + ")";
    setWindowTitle(QString::fromStdString(caption));
}

void TMainForm::StatusOnlineClick() {}
void TMainForm::StatusAwayClick() {}
void TMainForm::StatusDNDClick() {}
void TMainForm::PopupMenu1Popup() {}
void TMainForm::ChangeUsername1Click() {}
void TMainForm::ChangeUsername2Click() {}
void TMainForm::MessageClear1Click() { Memo1->ClearLines(); }
bool TMainForm::VostelFormKeyDown(int, Qt::KeyboardModifiers) { return false; }
