// The tray icon's parts of the window and the window operations behind
// WindowView; what they do and when is decided in ui/core (TrayRules, Alerts).
#include "ui/MainFormTray.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "platform/X11WindowHints.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"
#include "ui/core/TrayRules.h"

// The icons are compiled into the UI library; a static library's resources have to
// be registered by name, outside any namespace.
static void RegisterIconResources() {
    Q_INIT_RESOURCE(vostel);
}

namespace {

constexpr int kAnimationFrames = 15;

}  // namespace

void BuildTrayParts(TMainForm& form, TrayIcon& tray) {
    RegisterIconResources();
    const QIcon programIcon(QStringLiteral(":/icons/vostel.png"));
    form.setWindowIcon(programIcon);
    tray.SetIcon(programIcon);
    QList<QIcon> frames;
    for (int i = 1; i <= kAnimationFrames; ++i) {
        frames.append(QIcon(QStringLiteral(":/icons/frame%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    }
    tray.SetIcons(frames);
}

void TMainForm::UpdateTrayHint(int32_t count) {
    SetTrayHint(TrayHintText(count));
}

void TMainForm::SetTrayActive(bool active) {
    TrayComp1->SetActive(active);
}

void TMainForm::SetTrayEnabled(bool enabled) {
    TrayComp1->SetEnabled(enabled);
}

void TMainForm::SetTrayAnimated(bool animated) {
    TrayComp1->SetAnimated(animated);
}

void TMainForm::SetTrayHint(const std::string& hint) {
    TrayComp1->SetHint(QString::fromStdString(hint));
}

bool TMainForm::TrayHostAvailable() const {
    return TrayIcon::HostAvailable();
}

bool TMainForm::ApplicationActive() const {
    // The application is active while one of its windows is the active window.
    return QApplication::activeWindow() != nullptr;
}

bool TMainForm::WindowMinimized() const {
    return isMinimized();
}

// The main window stands for the application window: it owns the taskbar entry.
// SW_HIDE takes the entry away, SW_MINIMIZE minimises, SW_RESTORE brings a hidden or
// minimised window back as it was before (a maximised one stays maximised).
void TMainForm::ShowAppWindow(int how) {
    switch (how) {
        case SW_HIDE:
            if (!isHidden()) LeftGeometry = geometry();
            hide();
            break;
        case SW_MINIMIZE:
            if (!isMinimized()) showMinimized();
            break;
        case SW_RESTORE:
            if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
            if (isHidden()) ShowWhereLeft();
            break;
        default:
            break;
    }
}

void TMainForm::ShowWhereLeft() {
    // A window minimised before it was hidden still asks the window manager to map
    // it iconic (the window manager may have taken the minimised state back on its
    // own while the window was hidden, so Qt no longer clears that request): mapped
    // as it is, it would go straight back to the tray.
    if (!isMinimized()) {
        if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            AskToStartNormal(x11->connection(), static_cast<uint32_t>(winId()));
        }
    }
    // Set on the hidden window, the geometry goes to the window manager as the
    // place the program asks for. The widget's own geometry has not changed, so it
    // would pass nothing on: the window itself is told.
    if (LeftGeometry.isValid()) {
        if (QWindow* window = windowHandle()) {
            window->setGeometry(LeftGeometry);
        } else {
            setGeometry(LeftGeometry);
        }
    }
    show();
    // Some window managers place a window mapped anew by their own rules all the
    // same; the first move they make in the moment after the show is overruled.
    ReturnTo = LeftGeometry;
    QTimer::singleShot(500, this, [this] { ReturnTo = QRect(); });
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (ReturnTo.isValid() && isVisible() && geometry().topLeft() != ReturnTo.topLeft()) {
        const QRect place = ReturnTo;
        ReturnTo = QRect();
        setGeometry(place);
    }
}

// Brings the program to the front: the window is shown if hidden, restored if
// minimised, raised and activated. An open modal dialog stays on top and keeps the
// focus.
void TMainForm::SetForegroundWindow() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    if (isHidden()) ShowWhereLeft();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void TMainForm::OnActivate() {
    ::OnActivate(*this);
}

void TMainForm::OnMinimize() {
    // Runs once the minimising has finished: a minimise that is still under way
    // (showMinimized shows the window after changing its state) would undo a hide.
    QTimer::singleShot(0, this, [this] { ::OnMinimize(*this); });
}

void TMainForm::TrayRestore1Click() {
    // The application's Restore, then its BringToFront.
    TrayRestore(*this);
}

void TMainForm::TrayComp1DblClick() {
    TrayRestore1Click();
}

void TMainForm::TrayExit1Click() {
    close();
}

void TMainForm::TaskbarCreated() {
    ::TaskbarCreated(*this);
}
