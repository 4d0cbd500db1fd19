// The message pane, the log file and the incoming-message branch of the hook.
#include "app/ProgramState.h"
#include "platform/LocalTime.h"
#include "platform/OemCodePage.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/core/LineFormat.h"

void TMainForm::ShowLine(const std::string& name, const std::string& text,
                         const std::string& addressee) {
    const std::string line = FormatPaneLine(State.InsertTime, GetLocalTime(), OemToChar(name),
                                            OemToChar(addressee), OemToChar(text));
    Memo1->InsertLine(QString::fromStdString(line));
}

void TMainForm::OpenLogFile() {}
void TMainForm::CloseLogFile() {}

bool TMainForm::HandleAppMessage(QEvent*) { return false; }
