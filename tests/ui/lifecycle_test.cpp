// The main window's life: creation, the close query and close, and the end of the
// desktop session.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "support/FormControls.h"
#include "support/ProgramFixture.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"

// Each test starts from a ProgramFixture, whose fake message boxes record every box shown and
// answer questions with boxes.answerYes.
class LifecycleTest : public QObject {
    Q_OBJECT

  private slots:
    // Right after creation the pane holds only the banner, resource text 71, and the list holds
    // only the two section separators.
    void createLeavesBannerAndSeparators() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        QVERIFY(form.IsCreateDone());
        QCOMPARE(Memo1(form)->LineCount(), 1);
        QCOMPARE(Memo1(form)->Line(0).toStdString(), LoadResText(71));
        QCOMPARE(ListBox1(form)->count(), 2);
        QCOMPARE(ListBox1(form)->item(0)->text(), QStringLiteral("--- Online ---"));
        QCOMPARE(ListBox1(form)->item(1)->text(), QStringLiteral("--- Offline ---"));
        QCOMPARE(State.OnlineCount, int16_t{1});
        // The first refresh has run.
        QCOMPARE(State.RefreshCount.load(), 1u);
    }

    // The setting is in seconds and the interval in milliseconds. 0 leaves the timer stopped, and
    // 5 is raised to 30 s, i.e. 30000. 2147483647 seconds would overflow an int of milliseconds,
    // so the row expects the interval to be capped at 2147483647 ms.
    void discoveryTimerFollowsTheInterval_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("none") << "0" << false << 0;
        QTest::newRow("clamped up to 30 s") << "5" << true << 30000;
        QTest::newRow("one minute") << "60" << true << 60000;
        QTest::newRow("beyond the timer's range") << "2147483647" << true << 2147483647;
    }

    void discoveryTimerFollowsTheInterval() {
        QFETCH(QString, setting);
        QFETCH(bool, active);
        QFETCH(int, intervalMs);
        // The interval is read from the settings file, so each row gets its own fixture.
        ProgramFixture program("[Settings]\nIntervalBroadcast=" + setting.toStdString() + "\n");
        TMainForm& form = program.Form();
        QCOMPARE(Timer1(form)->isActive(), active);
        if (active) QCOMPARE(Timer1(form)->interval(), intervalMs);
    }

    // Everlasting refuses the close before any question is asked, even with ConfirmQuit set. Only
    // ConfirmQuit alone raises the question, and its answer decides the close.
    void closeQueryTable_data() {
        QTest::addColumn<int>("everlasting");
        QTest::addColumn<int>("confirmQuit");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("asks");
        QTest::newRow("plain close") << 0 << 0 << true << true << false;
        QTest::newRow("everlasting refuses silently") << 1 << 0 << true << false << false;
        QTest::newRow("everlasting wins over confirm") << 1 << 1 << true << false << false;
        QTest::newRow("confirm answered yes") << 0 << 1 << true << true << true;
        QTest::newRow("confirm answered no") << 0 << 1 << false << false << true;
    }

    void closeQueryTable() {
        QFETCH(int, everlasting);
        QFETCH(int, confirmQuit);
        QFETCH(bool, answerYes);
        QFETCH(bool, closes);
        QFETCH(bool, asks);
        ProgramFixture program;
        // The flags are set on the shared state before the form is fetched from the fixture.
        State.Everlasting = everlasting;
        State.ConfirmQuit = confirmQuit;
        program.boxes.answerYes = answerYes;
        TMainForm& form = program.Form();
        form.show();
        // close() returns whether the close was accepted, and a refused close leaves the window
        // visible.
        QCOMPARE(form.close(), closes);
        QCOMPARE(form.isVisible(), !closes);
        if (asks) {
            QCOMPARE(program.boxes.shown.size(), size_t{1});
            QCOMPARE(program.boxes.shown[0].kind, std::string("question"));
            QCOMPARE(program.boxes.shown[0].text,
                     std::string("Are you sure you want to exit Vostel?"));
            QCOMPARE(program.boxes.shown[0].caption, std::string("Question"));
        } else {
            QVERIFY(program.boxes.shown.empty());
        }
    }

    // A session end clears both Everlasting and ConfirmQuit and asks nothing. answerYes is false,
    // so a question, had one been asked, would have refused.
    void sessionEndOverridesEverlastingAndConfirm() {
        ProgramFixture program;
        State.Everlasting = 1;
        State.ConfirmQuit = 1;
        program.boxes.answerYes = false;
        TMainForm& form = program.Form();
        QVERIFY(form.QueryEndSession());
        QCOMPARE(State.Everlasting, 0);
        QCOMPARE(State.ConfirmQuit, 0);
        QVERIFY(program.boxes.shown.empty());
    }

    void sessionEndWritesNoSettings() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        const QFileInfo before(QString::fromStdString(program.IniPath()));
        const QByteArray original = [&] {
            QFile file(before.filePath());
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        // Status is changed first, so any write of settings would make the file differ from its
        // original bytes.
        State.Status = 2;
        form.EndSession();
        // The session end stops the receiver thread even though it writes no settings.
        QVERIFY(!State.ThreadStarted);
        QFile after(before.filePath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), original);
    }

    // The ini path is replaced by a folder, so the close fails at the settings write. The steps
    // before it have already run: the timer is stopped, the log closed and the icon removed. Once
    // the folder is gone again, a second close succeeds and writes the file.
    void unwritableSettingsKeepTheWindowOpenUntilALaterClose() {
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath(QStringLiteral("vostel.log"));
        ProgramFixture program(
            "[Main]\nUserName=Mira\n[Settings]\nInsertTime=0\nEnableLog=1\n"
            "EnableMonitor=1\nIntervalBroadcast=60\nLogFile=" +
            logPath.toStdString() + "\n");
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(Timer1(form)->isActive());
        QVERIFY(TrayComp1(form)->Active());
        // A folder where the settings file should be: no key can be written.
        const QString ini = QString::fromStdString(program.IniPath());
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir().mkdir(ini));

        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(program.boxes.shown.size(), size_t{1});
        QCOMPARE(program.boxes.shown[0].text, "Unable to write to " + program.IniPath());
        // The steps before the write have run: timer stopped, log closed, icon gone.
        QVERIFY(!Timer1(form)->isActive());
        QVERIFY(!TrayComp1(form)->Active());
        const QByteArray logged = [&] {
            QFile file(logPath);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        // With the log closed, a line shown after the failed close leaves the log file byte for
        // byte as it was.
        form.ShowLine("Olek", "after the failed close", "");
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), logged);

        // A later close runs the handler again and ends the program.
        QVERIFY(QDir().rmdir(ini));
        QVERIFY(form.close());
        QFile after(ini);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll().contains("UserName=Mira"));
    }

    void sessionManagersEndOfTheSessionWritesNoSettings() {
        // The desktop session manager ends the program with a Quit to the
        // application; the window is open, but the close handler must not run.
        ProgramFixture program("[Main]\nUserName=Mira\n[Settings]\nEnableMonitor=1\n");
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QFile file(QString::fromStdString(program.IniPath()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        file.close();
        State.Status = 1;
        // The Quit is sent synchronously to the application object, as the session manager's end
        // arrives. It is handled before the next line runs.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        // The close handler would have written the file and taken the icon away.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
        QVERIFY(TrayComp1(form)->Active());
        QVERIFY(!State.ThreadStarted);
    }

    // A normal close writes the settings, including the Status changed just before, as "Status=1".
    void normalCloseWritesSettings() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        form.show();
        State.Status = 1;
        QVERIFY(form.close());
        QFile after(QString::fromStdString(program.IniPath()));
        QVERIFY(after.open(QIODevice::ReadOnly));
        const QByteArray text = after.readAll();
        QVERIFY2(text.contains("Status=1"), text.constData());
    }
};

QTEST_MAIN(LifecycleTest)
#include "lifecycle_test.moc"
