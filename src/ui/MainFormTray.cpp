// The tray icon, activation and minimising, the alerts and the two dialogs.
#include "app/ProgramState.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"

void TMainForm::UpdateTrayHint(int32_t count) {
    TrayComp1->SetHint(QStringLiteral("Vostel. %1 users").arg(count - 1));
}

void TMainForm::TrayStartup() {}
void TMainForm::TrayShutdown() {}
void TMainForm::OnActivate() {}
void TMainForm::OnMinimize() {}
void TMainForm::TrayRestore1Click() {}
void TMainForm::TrayComp1DblClick() {}
void TMainForm::TrayExit1Click() { close(); }
void TMainForm::TaskbarCreated() {}
void TMainForm::AnimationStart() {}
void TMainForm::PopupStep(int) {}
void TMainForm::SoundStep(int) {}
void TMainForm::PlayAlert() {}
void TMainForm::About1Click() {}
void TMainForm::Info1Click() {}
