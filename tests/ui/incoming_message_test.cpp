// Incoming messages as the receiver thread hands them over: shown, logged and
// announced by the own status, malformed ones dropped. No window of this program
// is ever activated here, so the application counts as inactive throughout.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ProgramState.h"
#include "platform/OemCodePage.h"
#include "support/FormControls.h"
#include "support/PaneHelpers.h"
#include "support/ProgramFixture.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"

// Each test builds a fresh ProgramFixture and reaches the form's controls through the support
// accessors. No window is shown or activated, so every message meets an inactive application.
class IncomingMessageTest : public QObject {
    Q_OBJECT

  private slots:
    // Sets the OEM code page to 437 before each test. The "OEM sender" row's expected line, and
    // the CharToOem bytes compared against the log, both rely on it.
    void init() { SetOemCodePage(437); }
    // Resets the code page with 0 after each test, so no other test inherits 437.
    void cleanup() { SetOemCodePage(0); }

    // Each row gives the own status (0, 1 or 2, named online, away and dnd in the rows), the event
    // kind and the raw datagram. It also gives the expected return of HandleAppMessage, the pane
    // line (empty when nothing is shown) and whether the tray icon animates. A datagram needs two
    // line feeds: "SendUserMsg\nOlek\nhello" gives sender "Olek" and text "hello", shown as
    // "(Olek): hello". Everything after the second line feed stays in the text, line feeds
    // included. Status 2 and datagrams with fewer than two line feeds return false and show
    // nothing.
    void incomingMessageFollowsTheOwnStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("line");  // empty: nothing shown
        QTest::addColumn<bool>("animated");
        const int all = UM_USER_MSG;
        const int to = UM_USER_TO_MSG;
        const QByteArray hello("SendUserMsg\nOlek\nhello");
        const QByteArray helloTo("SendUserToMsg\nOlek\nhello");
        QTest::newRow("online, to all") << 0 << all << hello << true << "(Olek): hello" << true;
        QTest::newRow("online, to me")
            << 0 << to << helloTo << true << "(Olek)(Mira): hello" << true;
        QTest::newRow("away, to all") << 1 << all << hello << true << "(Olek): hello" << false;
        QTest::newRow("away, to me")
            << 1 << to << helloTo << true << "(Olek)(Mira): hello" << false;
        QTest::newRow("dnd, to all") << 2 << all << hello << false << "" << false;
        QTest::newRow("dnd, to me") << 2 << to << helloTo << false << "" << false;
        QTest::newRow("no line feed")
            << 0 << all << QByteArray("SendUserMsg") << false << "" << false;
        QTest::newRow("one line feed")
            << 0 << to << QByteArray("SendUserToMsg\nOlek") << false << "" << false;
        QTest::newRow("empty name")
            << 0 << all << QByteArray("SendUserMsg\n\nhi") << true << "(): hi" << true;
        QTest::newRow("empty text")
            << 0 << all << QByteArray("SendUserMsg\nOlek\n") << true << "(Olek): " << true;
        QTest::newRow("line feeds in the text")
            << 0 << all << QByteArray("SendUserMsg\nOlek\na\nb\n") << true << "(Olek): a\nb\n"
            << true;
        QTest::newRow("OEM sender") << 1 << all << QByteArray("SendUserMsg\n\x8e\x99\n\x81") << true
                                    << QString::fromUtf8("(ÄÖ): ü") << false;
    }

    void incomingMessageFollowsTheOwnStatus() {
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(QByteArray, datagram);
        QFETCH(bool, handled);
        QFETCH(QString, line);
        QFETCH(bool, animated);
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath(QStringLiteral("chat.log"));
        // InsertTime=0 keeps a time stamp out of the line, so it can be compared exactly. The log
        // goes to a temporary folder that is removed after each row.
        ProgramFixture program(
            "[Main]\nUserName=Mira\n[Settings]\nInsertTime=0\nEnableLog=1\n"
            "EnableMonitor=1\nLogFile=" +
            logPath.toStdString() + "\n");
        TMainForm& form = program.Form();
        // The window is not active, so an Online message starts the tray animation.
        QVERIFY(QGuiApplication::applicationState() != Qt::ApplicationActive);
        State.Status = static_cast<int16_t>(status);
        // The log and the pane are read before the event, so the checks below see only what this
        // one message added.
        const QByteArray logBefore = ReadAll(logPath);
        const QStringList before = PaneLines(*Memo1(form));

        auto event = Incoming(kind, datagram.toStdString());
        // Status is set before the event because it decides both whether the message is handled
        // and whether the tray animates.
        QCOMPARE(form.HandleAppMessage(event.get()), handled);
        QVERIFY(!event->Text);  // the payload was taken and freed

        // Only the bytes appended after the earlier read, e.g. "(Olek): hello\n" for the first
        // row.
        const QByteArray logged = ReadAll(logPath).mid(logBefore.size());
        if (line.isEmpty()) {
            QCOMPARE(PaneLines(*Memo1(form)), before);
            QCOMPARE(logged, QByteArray());
        } else {
            // The new line lands at index 0, so the newest line is on top, above the create
            // banner.
            QCOMPARE(Memo1(form)->LineCount(), before.size() + 1);
            QCOMPARE(Memo1(form)->Line(0), line);
            // The log holds the shown line converted with CharToOem, followed by one '\n'.
            QCOMPARE(logged, QByteArray(CharToOem(line.toStdString()).c_str()) + '\n');
        }
        QCOMPARE(TrayComp1(form)->Animated(), animated);
    }

    // Both events are posted to the application object rather than the form, and QTRY waits until
    // the event loop has delivered them.
    void postedMessagesArriveThroughTheApplicationHook() {
        ProgramFixture program("[Main]\nUserName=Mira\nUserName2=Olek\n[Settings]\nInsertTime=0\n");
        TMainForm& form = program.Form();
        // The menu's popup handler runs first, as when a user opens the menu, and then the entry
        // switches the name in use to UserName2.
        form.PopupMenu1Popup();
        ChangeUsername2(form)->trigger();
        QCoreApplication::postEvent(
            qApp, Incoming(UM_USER_TO_MSG, "SendUserToMsg\nAda\nfor you").release());
        QCoreApplication::postEvent(qApp,
                                    Incoming(UM_USER_MSG, "SendUserMsg\nAda\nfor all").release());
        // The message posted second is on top, so both were shown in posting order.
        QTRY_COMPARE(Memo1(form)->Line(0), QStringLiteral("(Ada): for all"));
        // The addressee is the name in use when the message is shown.
        QCOMPARE(Memo1(form)->Line(1), QStringLiteral("(Ada)(Olek): for you"));
    }
};

QTEST_MAIN(IncomingMessageTest)
#include "incoming_message_test.moc"
