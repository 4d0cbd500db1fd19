// The tray icon, activation and minimising, the alerts and the two dialogs.
#include "ui/MainFormTray.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/Audio.h"
#include "platform/Foreground.h"
#include "platform/Mci.h"
#include "platform/OemCodePage.h"
#include "ui/AboutDialog.h"
#include "ui/InfoDialog.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"

// The icons are compiled into the UI library; a static library's resources have to
// be registered by name, outside any namespace.
static void RegisterIconResources() {
    Q_INIT_RESOURCE(vostel);
}

namespace {

constexpr int kAnimationFrames = 15;
const char* const kSoundAlias = "VostelSnd";

// How the application window is shown, by the numbers the program passes.
constexpr int SW_HIDE = 0;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// The main window stands for the application window: it owns the taskbar entry.
// SW_HIDE takes the entry away, SW_MINIMIZE minimises, SW_RESTORE brings a hidden or
// minimised window back as it was before (a maximised one stays maximised).
void ShowWindow(QWidget* window, int how) {
    switch (how) {
        case SW_HIDE:
            window->hide();
            break;
        case SW_MINIMIZE:
            if (!window->isMinimized()) window->showMinimized();
            break;
        case SW_RESTORE:
            if (window->isMinimized()) {
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            }
            if (window->isHidden()) window->show();
            break;
        default:
            break;
    }
}

// Brings the program to the front: the window is shown if hidden, raised and
// activated. An open modal dialog stays on top and keeps the focus.
void SetForegroundWindow(QWidget* window) {
    if (window->isHidden()) window->show();
    window->raise();
    window->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

// Formats one MCI command into the program's 512-byte command buffer. A command
// that does not fit is not sent cut short; the caller gets false.
bool FormatCommand(char (&buffer)[512], const char* format, const char* argument,
                   const char* alias = nullptr) {
    const int length = alias != nullptr
                           ? std::snprintf(buffer, sizeof buffer, format, argument, alias)
                           : std::snprintf(buffer, sizeof buffer, format, argument);
    return length >= 0 && static_cast<size_t>(length) < sizeof buffer;
}

bool AlertWanted(int16_t setting, int message) {
    return (setting == 1 && message == UM_USER_TO_MSG) || (setting == 2 && message == UM_USER_MSG);
}

}  // namespace

void BuildTrayParts(TMainForm& form) {
    RegisterIconResources();
    const QIcon programIcon(QStringLiteral(":/icons/vostel.png"));
    form.setWindowIcon(programIcon);
    form.TrayComp1->SetIcon(programIcon);
    QList<QIcon> frames;
    for (int i = 1; i <= kAnimationFrames; ++i) {
        frames.append(QIcon(QStringLiteral(":/icons/frame%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    }
    form.TrayComp1->SetIcons(frames);
    form.TrayComp1->OnHostRestart = [&form] { form.TaskbarCreated(); };
}

void TMainForm::UpdateTrayHint(int32_t count) {
    TrayComp1->SetHint(QStringLiteral("Vostel. %1 users").arg(int64_t{count} - 1));
}

void TMainForm::TrayStartup() {
    if (State.EnableMonitor != 0) {
        TrayComp1->SetEnabled(true);
        TrayComp1->SetActive(true);
        UpdateTrayHint(State.UserList ? State.UserList->GetCount() : 0);
    } else {
        TrayComp1->SetEnabled(false);
        TrayComp1->SetActive(false);
    }
}

void TMainForm::TrayShutdown() {
    if (State.EnableMonitor != 0) {
        TrayComp1->SetEnabled(false);
        TrayComp1->SetActive(false);
    }
}

void TMainForm::OnActivate() {
    if (windowState() & Qt::WindowMinimized) return;
    if (State.EnableMonitor != 0) TrayComp1->SetAnimated(false);
    ShowWindow(this, SW_RESTORE);
    SetForegroundWindow(this);
}

void TMainForm::OnMinimize() {
    // Runs once the minimising has finished: a minimise that is still under way
    // (showMinimized shows the window after changing its state) would undo a hide.
    // On a desktop without a notification area a hidden window could never come
    // back, so there the window stays minimised in the taskbar.
    QTimer::singleShot(0, this, [this] {
        const bool toTray = State.EnableMonitor != 0 && TrayIcon::HostAvailable();
        if (isMinimized()) ShowWindow(this, toTray ? SW_HIDE : SW_MINIMIZE);
    });
}

void TMainForm::TrayRestore1Click() {
    // The application's Restore, then its BringToFront.
    ShowWindow(this, SW_RESTORE);
    SetForegroundWindow(this);
}

void TMainForm::TrayComp1DblClick() {
    TrayRestore1Click();
}

void TMainForm::TrayExit1Click() {
    close();
}

void TMainForm::TaskbarCreated() {
    if (State.EnableMonitor == 0) return;
    TrayComp1->SetActive(false);
    TrayComp1->SetActive(true);
    UpdateTrayHint(State.UserList ? State.UserList->GetCount() : 0);
}

void TMainForm::AnimationStart() {
    // The application is active while one of its windows is the active window.
    if (QApplication::activeWindow() == nullptr && State.EnableMonitor != 0 &&
        State.Status.load() == 0) {
        TrayComp1->SetAnimated(true);
    }
}

void TMainForm::PopupStep(int message) {
    if (!AlertWanted(State.PopUp, message) || State.Status.load() != 0) return;
    switch (AllowSetForegroundWindow()) {
        case ForegroundFailure::LoadModule:
            Boxes().ShowMessage("LoadModule() failed!", "Error");
            break;
        case ForegroundFailure::GetProcAddress:
            Boxes().ShowMessage("GetProcAddress() failed!", "Error");
            break;
        case ForegroundFailure::Call:
            Boxes().ShowMessage("AllowSetForegroundWindow() failed!", "Error");
            break;
        case ForegroundFailure::None:
            break;
    }
    SetForegroundWindow(this);
}

void TMainForm::SoundStep(int message) {
    if (State.PlaySound != 0 && AlertWanted(State.PlayMessage, message) &&
        State.Status.load() == 0) {
        PlayAlert();
    }
}

void TMainForm::PlayAlert() {
    if (State.PlaySound == 1) {
        char command[512];
        // A path too long for the command is not opened, so the play reports the
        // alias as not open, as for a missing file.
        if (FormatCommand(command, "open %s alias %s wait", State.PlayFile.c_str(), kSoundAlias)) {
            mciSendString(command);
        }
        FormatCommand(command, "play %s wait", kSoundAlias);
        const uint32_t code = mciSendString(command);
        if (code != 0) {
            char error[129];
            mciGetErrorString(code, error, sizeof error);
            const std::string line = FormatResText(62, static_cast<int>(code), error);
            ShowLine("Vostel", CharToOem(line), "");
        }
        FormatCommand(command, "close %s wait", kSoundAlias);
        mciSendString(command);
    } else if (State.PlaySound == 2) {
        const GrowList<int16_t>* frequencies = State.BeepFreqList.get();
        const GrowList<int16_t>* durations = State.BeepTimeList.get();
        if (frequencies == nullptr) return;
        for (int32_t i = 0; i < frequencies->GetCount(); ++i) {
            const int16_t* f = frequencies->GetAt(i);
            const int16_t* t = durations != nullptr ? durations->GetAt(i) : nullptr;
            // A frequency without a duration has nothing to sound for; it is skipped.
            if (f == nullptr || t == nullptr) continue;
            const int32_t milliseconds = int32_t{*t} * 10;
            if (*f != 0) {
                Beep(*f, milliseconds);
            } else {
                Sleep(milliseconds);
            }
        }
    }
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
