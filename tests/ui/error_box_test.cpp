// The error box as the user meets it: it blocks none of the program's windows. While
// it waits for its OK, the main window takes clicks and keys, a second send can
// raise a second box inside the first, and the program can still close or end.
// Input is delivered through the window system (to the window, not to a widget),
// so that a modal box would hold it back as it does on a desktop.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "platform/UdpSocket.h"
#include "support/BoxHelpers.h"
#include "support/FormControls.h"
#include "support/PaneHelpers.h"
#include "support/ProgramFixture.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"

namespace {

// Reached on loopback: the program itself listens there at the test's port.
const char* const kPeer = "127.0.0.2";
// The broadcast address: a send to it fails once the socket may not broadcast.
const char* const kUnreachable = "255.255.255.255";

void PressOk(QMessageBox* box) {
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
}

// Input as the window system delivers it, into the window that holds the widget.
void ClickOn(QWidget* widget, QPoint at = {}) {
    QWidget* window = widget->window();
    if (at.isNull()) at = widget->rect().center();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

void TypeInto(QWidget* window, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(window->windowHandle(), *c);
}

bool OpenActive(TMainForm& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

}  // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT

  private slots:
    // As at start-up ("bind() error: 10048"): no window and no main loop yet.
    void everyWayOfClosingTheBoxEndsTheWait_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close button") << "close";
    }
    void everyWayOfClosingTheBoxEndsTheWait() {
        QFETCH(QString, way);
        RealBoxes real;
        Watchdog watchdog;
        bool closed = false;
        WhileItWaits([&] {
            QMessageBox* box = WaitForBox(QStringLiteral("bind() error: 10048"));
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(box->parentWidget() == nullptr);
            QCOMPARE(box->windowModality(), Qt::NonModal);
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            QVERIFY(!box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            closed = true;
            if (way == "ok") {
                PressOk(box);
            } else if (way == "esc") {
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            } else {
                box->windowHandle()->close();  // as the window manager's close does
            }
        });
        ErrorBox("bind() error: 10048");
        QVERIFY(closed);
        QVERIFY(OpenBoxes().isEmpty());
        QVERIFY(!watchdog.Fired());
    }

    void theMainWindowTakesClicksAndKeysWhileABoxWaits() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        RealBoxes real;
        Watchdog watchdog;
        QVERIFY(OpenActive(form));
        AddPeer(form, "Olek", kPeer);
        Edit1(form)->setText(QStringLiteral("psst"));
        bool answered = false;
        WhileItWaits([&] {
            QMessageBox* box = WaitForBox(QStringLiteral("No selected users"));
            QVERIFY(box != nullptr);
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            QVERIFY(form.isEnabled());
            // Pick the user, click into the input line, add to the text, send.
            QListWidget* list = ListBox1(form);
            QListWidgetItem* olek = list->findItems(QStringLiteral("Olek"), Qt::MatchExactly)[0];
            ClickOn(list->viewport(), list->visualItemRect(olek).center());
            QVERIFY(olek->isSelected());
            ClickOn(Edit1(form));
            QTest::keyClick(form.windowHandle(), Qt::Key_End);
            TypeInto(&form, " now");
            QCOMPARE(Edit1(form)->text(), QStringLiteral("psst now"));
            ClickOn(Button2(form));
            // The program hears its own message on loopback, so the sent line may
            // already have the received one above it.
            QVERIFY(PaneLines(*Memo1(form))
                        .mid(0, 2)
                        .contains(QStringLiteral("(Mira)(Olek): psst now")));
            QCOMPARE(Edit1(form)->text(), QString());
            // The box has waited all along.
            QVERIFY(box->isVisible());
            answered = true;
            PressOk(box);
        });
        Button2(form)->click();  // nothing selected yet
        QVERIFY(answered);
        QVERIFY(OpenBoxes().isEmpty());
        QVERIFY(!watchdog.Fired());
    }

    // A second send while a box waits raises its own box inside the first. Each
    // call returns once its box is closed; the first one also waits until the
    // second call has returned, whichever box is closed first.
    void aSendWhileABoxWaitsRaisesASecondBox_data() {
        QTest::addColumn<bool>("sendToAll");
        QTest::addColumn<bool>("innerClosedFirst");
        QTest::newRow("sendto() error, closed first") << true << true;
        QTest::newRow("sendto() error, closed last") << true << false;
        QTest::newRow("No selected users again, closed first") << false << true;
        QTest::newRow("No selected users again, closed last") << false << false;
    }
    void aSendWhileABoxWaitsRaisesASecondBox() {
        QFETCH(bool, sendToAll);
        QFETCH(bool, innerClosedFirst);
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        RealBoxes real;
        Watchdog watchdog;
        QVERIFY(OpenActive(form));
        QCOMPARE(SetBroadcast(State.Socket, 0), 0);
        AddPeer(form, "Olek", kUnreachable);
        const QString innerText =
            sendToAll ? QStringLiteral("sendto() error") : QStringLiteral("No selected users");
        Edit1(form)->setText(QStringLiteral("first"));
        Edit1(form)->setFocus();
        QStringList returns;

        WhileItWaits([&] {
            QMessageBox* outer = WaitForBox(QStringLiteral("No selected users"));
            QVERIFY(outer != nullptr);
            ClickOn(Edit1(form));
            QTest::keyClick(form.windowHandle(), Qt::Key_End);
            TypeInto(&form, " again");
            WhenBoxesShown(2, [&, outer] {
                QMessageBox* inner = OpenBoxes().constFirst();
                if (inner == outer) inner = OpenBoxes().constLast();
                QVERIFY(inner != outer);
                QCOMPARE(inner->text(), innerText);
                QVERIFY(QApplication::activeModalWidget() == nullptr);
                if (innerClosedFirst) {
                    PressOk(inner);
                    return;  // the inner call returns now; see below
                }
                PressOk(outer);
                QTRY_VERIFY(!outer->isVisible());
                // The outer loop has ended, but its call sits below the inner one.
                QTest::qWait(100);
                QVERIFY(returns.isEmpty());
                QVERIFY(inner->isVisible());
                PressOk(inner);
            });
            if (sendToAll) {
                QTest::keyClick(form.windowHandle(), Qt::Key_Return);
            } else {
                QTest::keyClick(form.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
            }
            returns << "inner";
            if (innerClosedFirst) {
                // The first box still waits, and the window is still usable.
                QVERIFY(outer->isVisible());
                QCOMPARE(OpenBoxes().size(), 1);
                TypeInto(&form, "!");
                QCOMPARE(Edit1(form)->text(), QStringLiteral("first again!"));
                PressOk(outer);
            }
        });
        Button2(form)->click();
        returns << "outer";

        QCOMPARE(returns, (QStringList{"inner", "outer"}));
        QVERIFY(OpenBoxes().isEmpty());
        // Neither send reached anybody: the text stays, nothing is shown or kept.
        QVERIFY(Edit1(form)->text().startsWith(QStringLiteral("first again")));
        QCOMPARE(State.SentHistory->GetCount(), 0);
        QVERIFY(!watchdog.Fired());
    }

    // The program ends while a box waits: from the close handler or at the end of
    // the session. The loop ends with the application's; a box the interrupted send
    // would raise next is never shown, and the main loop returns.
    void anEndOfTheProgramEndsTheWait_data() {
        QTest::addColumn<bool>("session");
        QTest::newRow("the main window is closed") << false;
        QTest::newRow("the session ends") << true;
    }
    void anEndOfTheProgramEndsTheWait() {
        QFETCH(bool, session);
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        RealBoxes real;
        Watchdog watchdog(true);
        QVERIFY(OpenActive(form));
        QCOMPARE(SetBroadcast(State.Socket, 0), 0);
        // Two recipients that fail: a box for each, one after the other.
        AddPeer(form, "Olek", kUnreachable);
        AddPeer(form, "Pola", kUnreachable);
        Edit1(form)->setText(QStringLiteral("bye"));

        // Every box that reaches the screen, by its show event.
        int shown = 0;
        struct ShowCounter : QObject {
            int* count;
            explicit ShowCounter(int* c) : count(c) {}
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
                    ++*count;
                }
                return false;
            }
        } counter(&shown);
        qApp->installEventFilter(&counter);

        bool sendReturned = false;
        QTimer::singleShot(0, &form, [&] {
            Button1(form)->click();
            sendReturned = true;
        });
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(WaitForBox(QStringLiteral("sendto() error")) != nullptr);
            if (session) {
                form.EndSession();
            } else {
                form.close();
            }
        });
        const int code = QApplication::exec();
        qApp->removeEventFilter(&counter);

        QCOMPARE(code, 0);
        QVERIFY(sendReturned);
        QCOMPARE(shown, 1);
        QVERIFY(OpenBoxes().isEmpty());
        if (!session) QVERIFY(!form.isVisible());
        QVERIFY(!watchdog.Fired());
    }

    // The box comes up over a main window that stays on top, and is an ordinary
    // window otherwise.
    void theBoxStaysOnTopWhenTheMainWindowDoes_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("OnTop off") << "[Settings]\nOnTop=0\n" << false;
        QTest::newRow("OnTop on") << "[Settings]\nOnTop=1\n" << true;
    }
    void theBoxStaysOnTopWhenTheMainWindowDoes() {
        QFETCH(QString, ini);
        QFETCH(bool, onTop);
        ProgramFixture program(ini.toStdString());
        TMainForm& form = program.Form();
        RealBoxes real;
        Watchdog watchdog;
        QVERIFY(OpenActive(form));
        QCOMPARE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        Edit1(form)->setText(QStringLiteral("hello"));
        bool seen = false;
        WhileItWaits([&] {
            QMessageBox* box = WaitForBox(QStringLiteral("No selected users"));
            QVERIFY(box != nullptr);
            seen = true;
            QCOMPARE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            PressOk(box);
        });
        Button2(form)->click();
        QVERIFY(seen);
        QVERIFY(!watchdog.Fired());
    }
};

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
