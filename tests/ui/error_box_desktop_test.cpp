// The error box on a real desktop: an X server of the test's own (Xvfb) with a
// window manager (openbox). The pointer and the keyboard are driven through the X
// server (xdotool), so input takes the way a user's does: while a box waits, a
// click into the main window focuses it and the keys typed then reach its input
// line. A box raised over a main window that stays on top opens above it.
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <cstdio>
#include <string>

#include "support/BoxHelpers.h"
#include "support/FormControls.h"
#include "support/PaneHelpers.h"
#include "support/ProgramFixture.h"
#include "support/XDesktop.h"
#include "support/XSession.h"
#include "support/XTestMain.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"

namespace {

Child gServer;
Child gWindowManager;

// Keys typed on the keyboard: they go to the window that has the focus.
bool KeyboardType(const QString& text) {
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
}

// The program's windows from the bottom of the stack to the top, as the window
// manager stacks them.
QList<quint64> Stacking() {
    const QString text =
        RunX(QStringLiteral("xprop"),
             {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<quint64> ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (auto match = id.globalMatch(text); match.hasNext();) {
        ids << match.next().captured(0).toULongLong(nullptr, 16);
    }
    return ids;
}

bool StackedAbove(QWidget* upper, QWidget* lower) {
    const QList<quint64> stack = Stacking();
    const qsizetype up = stack.indexOf(static_cast<quint64>(upper->winId()));
    const qsizetype low = stack.indexOf(static_cast<quint64>(lower->winId()));
    return up >= 0 && low >= 0 && up > low;
}

}  // namespace

class ErrorBoxDesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void theMainWindowTakesThePointerAndTheKeysWhileABoxWaits() {
        ProgramFixture program("[Main]\nUserName=Mira\n[Settings]\nOnTop=1\n");
        TMainForm& form = program.Form();
        RealBoxes real;
        Watchdog watchdog;
        // Top left, clear of the box, which opens in the middle of the screen.
        form.move(0, 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        AddPeer(form, "Olek", "127.0.0.2");
        Edit1(form)->setText(QStringLiteral("psst"));

        bool answered = false;
        WhileItWaits([&] {
            QMessageBox* box = WaitForBox(QStringLiteral("No selected users"));
            QVERIFY(box != nullptr);
            // The new box has the focus and lies above the main window, which
            // stays on top.
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTRY_VERIFY(StackedAbove(box, &form));

            // Pick the user, click into the input line, type, press "&SendTo".
            QListWidget* list = ListBox1(form);
            QListWidgetItem* olek = list->findItems(QStringLiteral("Olek"), Qt::MatchExactly)[0];
            QVERIFY(PointerClick(list->viewport(), list->visualItemRect(olek).center()));
            QTRY_VERIFY(olek->isSelected());
            QTRY_VERIFY(form.isActiveWindow());
            QVERIFY(PointerClick(Edit1(form)));
            QTRY_VERIFY(Edit1(form)->hasFocus());
            QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("End")}));
            QVERIFY(KeyboardType(QStringLiteral(" now")));
            QTRY_COMPARE(Edit1(form)->text(), QStringLiteral("psst now"));
            QVERIFY(PointerClick(Button2(form)));
            // The program hears its own message on loopback, so the sent line may
            // already have the received one above it.
            QTRY_VERIFY(PaneLines(*Memo1(form))
                            .mid(0, 2)
                            .contains(QStringLiteral("(Mira)(Olek): psst now")));

            // The box has waited all along and takes its OK from the pointer too.
            QVERIFY(box->isVisible());
            answered = true;
            QVERIFY(PointerClick(box->button(QMessageBox::Ok)));
        });
        Button2(form)->click();  // nothing selected yet: "No selected users"
        QVERIFY(answered);
        QVERIFY(OpenBoxes().isEmpty());
        QVERIFY(!watchdog.Fired());
    }
};

int main(int argc, char** argv) {
    // An X server and a window manager of the test's own, whatever display the
    // caller has; no session bus, so that nothing is started on one's behalf.
    if (!StartDesktop(gServer, gWindowManager)) return 1;
    if (FindProgram("xdotool").empty()) {
        std::fprintf(stderr, "cannot find xdotool (package xdotool)\n");
        return 1;
    }
    const int result = RunOnOwnDisplay<ErrorBoxDesktopTest>(argc, argv);
    gWindowManager.Stop();
    gServer.Stop();
    return result;
}

#include "error_box_desktop_test.moc"
