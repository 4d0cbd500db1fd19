#include "ui/QtBoxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

// Without a parent the box has no window to stay in front of: it takes the
// stay-on-top layer whenever one of the program's windows is in it, and is an
// ordinary window otherwise, like any other program's.
bool AnyWindowStaysOnTop() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void QtBoxes::ShowError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(text),
                    QMessageBox::Ok);
    // A message box is application-modal unless told otherwise.
    box.setWindowModality(Qt::NonModal);
    if (AnyWindowStaysOnTop()) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    QEventLoop loop;
    // OK and Esc finish the box, and so does its close button (Esc's button).
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    // Telling the application to quit (the close handler, the end of the session)
    // ends every event loop that runs, this one too, so the close is never held
    // up; the signal also ends it for a quit that is announced first.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // After such a quit a new loop returns at once without running. The box is
    // shown from inside the loop, so that it never appears when nobody could
    // answer it (a send goes on with its next recipient once its box returns).
    QTimer::singleShot(0, &box, [&box] { box.show(); });
    loop.exec();
}

void QtBoxes::ShowMessage(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

bool QtBoxes::AskYesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
