// Caption, status and name commands, the context menu, the keys and the dialogs.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/OemCodePage.h"
#include "ui/AboutDialog.h"
#include "ui/InfoDialog.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"

namespace {

// The caption shows no word for a status outside the three.
const char* CaptionStatusWord(int16_t status) {
    const char* word = StatusWord(status);
    return word != nullptr ? word : "";
}

void SetStatus(int16_t status) {
    State.Status.store(status, std::memory_order_relaxed);
}

// Names are at most 15 characters, so a converted one fits a 32-character menu
// caption whole. The cut counts characters: window text is UTF-8, where one OEM
// character can take three bytes.
QString MenuName(const std::string& oemName) {
    return QString::fromStdString(OemToChar(oemName)).left(31);
}

}  // namespace

void TMainForm::UpdateCaption() {
    char caption[1024];
    std::snprintf(caption, sizeof caption, "%s%s (%s)", LoadResText(TextId::CaptionStart).c_str(),
                  OemToChar(CurrentNameText()).c_str(), CaptionStatusWord(State.Status.load()));
    setWindowTitle(QString::fromUtf8(caption));
}

void TMainForm::StatusOnlineClick() {
    SetStatus(UserStatus::Online);
    UpdateCaption();
}

void TMainForm::StatusAwayClick() {
    SetStatus(UserStatus::Away);
    UpdateCaption();
}

void TMainForm::StatusDNDClick() {
    SetStatus(UserStatus::Dnd);
    UpdateCaption();
}

void TMainForm::PopupMenu1Popup() {
    // With no second name the item stays as the layout left it, disabled.
    if (State.UserName2.empty()) return;
    ChangeUsername->menuAction()->setEnabled(true);
    ChangeUsername1->setText(MenuName(State.UserName));
    ChangeUsername2->setText(MenuName(State.UserName2));
}

void TMainForm::ChangeUsername1Click() {
    // Both names live as long as the program, so the receiver thread may read
    // whichever one it sees.
    State.CurrentName.store(State.UserName.c_str(), std::memory_order_relaxed);
    UpdateCaption();
}

void TMainForm::ChangeUsername2Click() {
    State.CurrentName.store(State.UserName2.c_str(), std::memory_order_relaxed);
    UpdateCaption();
}

void TMainForm::MessageClear1Click() {
    Memo1->ClearLines();
}

bool TMainForm::VostelFormKeyDown(int key, Qt::KeyboardModifiers shift) {
    // Each test looks only at its own modifier, whatever else is held. The send
    // keys press the buttons, whose clicks run SendMessageClick2 and
    // SendMessageClick1, so every send goes in by the same way.
    bool used = false;
    if (key == Qt::Key_S && (shift & Qt::AltModifier)) {
        Button2->click();
        used = true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & Qt::ControlModifier)) {
        Button2->click();
        used = true;
    }
    if (key == Qt::Key_A && (shift & Qt::AltModifier)) {
        Button1->click();
        used = true;
    }
    if (key == Qt::Key_Escape && State.EscMinimizeKey != 0) {
        showMinimized();
        used = true;
    }
    return used;
}

void TMainForm::About1Click() {
    TAboutDlg dialog(this);
    AboutDlg = &dialog;
    dialog.exec();
    AboutDlg = nullptr;
}

void TMainForm::Info1Click() {
    TInfoDlg dialog(this);
    InfoDlg = &dialog;
    dialog.InfoMemo->setPlainText(UserInfoLines().join(QLatin1Char('\n')));
    dialog.exec();
    InfoDlg = nullptr;
}
