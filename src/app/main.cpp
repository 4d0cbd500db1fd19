// The program's entry: start-up in a fixed order, the message loop, and the
// shut-down that frees everything after the receiver thread has ended.
#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <exception>
#include <memory>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "config/Settings.h"
#include "net/Endpoint.h"
#include "platform/ExePath.h"
#include "platform/Sockets.h"
#include "platform/TerminationSignals.h"
#include "platform/WinError.h"
#include "ui/MainForm.h"
#include "ui/QtBoxes.h"

namespace {

int RunProgram(QApplication& app) {
    bool socketsStarted = false;
    std::unique_ptr<TMainForm> form;
    try {
        InitState();
        if (WSAStartup(0x0101) != 0) {
            ErrorBox(FormatResText(TextId::WsaStartupError, WSAGetLastError()));
        } else {
            socketsStarted = true;
            // The program's folder, or for an installed copy the user's own folder.
            State.ExeDir = SettingsDir();
            ReadSettings();
            if (InitNetwork() != 0) {
                form = std::make_unique<TMainForm>();
                form->VostelFormCreate();

                const int signalPipe = WatchTerminationSignals();
                std::unique_ptr<QSocketNotifier> notifier;
                if (signalPipe >= 0) {
                    notifier = std::make_unique<QSocketNotifier>(signalPipe, QSocketNotifier::Read);
                    QObject::connect(notifier.get(), &QSocketNotifier::activated,
                                     [&form] { form->EndSession(); });
                }
                QObject::connect(&app, &QGuiApplication::commitDataRequest,
                                 [&form](QSessionManager& manager) {
                                     if (!form->QueryEndSession()) manager.cancel();
                                 });
                form->show();
                app.exec();
            }
        }
    } catch (const std::exception& error) {
        Boxes().ShowMessage(error.what(), "Vostel");
    }
    // Destroying the window ends the receiver thread before the socket goes.
    form.reset();
    if (State.Socket != 0) closesocket(State.Socket);
    State.Socket = 0;
    if (socketsStarted) WSACleanup();
    FreeState();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends from its close handler, not when its last window closes:
    // with the main window hidden in the tray, closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QtBoxes boxes;
    SetBoxPresenter(&boxes);
    const int result = RunProgram(app);
    SetBoxPresenter(nullptr);
    return result;
}
