// The tray icon on the offscreen platform, where no tray host exists: its start-up
// and shut-down, the hint, the animation, activation, minimising and restoring, the
// tray menu, and the return of a tray host (also as seen on a private session bus).
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QtTest>

#include "app/ProgramState.h"
#include "support/FormControls.h"
#include "support/ProgramFixture.h"
#include "ui/AppEvents.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"
#include "ui/core/TrayRules.h"

namespace {

const char* const kMonitorOn = "[Settings]\nEnableMonitor=1\n";

// The frames shown over a stretch of time, each value once per change.
QList<int> WatchFrames(const TrayIcon& tray, int milliseconds) {
    QList<int> seen{tray.CurrentFrame()};
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QTest::qWait(10);
        if (tray.CurrentFrame() != seen.last()) seen.append(tray.CurrentFrame());
    }
    return seen;
}

void MakeActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT

  private:
    QProcess bus_;

  private slots:
    void initTestCase() {
        // A private session bus, so that the tray's watch for a StatusNotifier host
        // can be driven; started before anything in the process opens the bus.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is needed (package dbus-daemon)");
        bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        QVERIFY(bus_.waitForStarted());
        QTRY_VERIFY(bus_.canReadLine());
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // The offscreen platform has no notification area; these tests behave as
        // on a desktop that has one, unless a test says otherwise.
        TrayIcon::SetHostAvailableForTesting(true);
    }

    void cleanupTestCase() {
        bus_.terminate();
        bus_.waitForFinished();
    }

    void startupFollowsEnableMonitor_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("on");
        QTest::newRow("monitor on") << QString::fromLatin1(kMonitorOn) << true;
        QTest::newRow("monitor off") << QStringLiteral("[Settings]\nEnableMonitor=0\n") << false;
        QTest::newRow("no setting") << QString() << false;
    }

    void startupFollowsEnableMonitor() {
        QFETCH(QString, ini);
        QFETCH(bool, on);
        ProgramFixture program(ini.toStdString());
        TMainForm& form = program.Form();
        TrayIcon& tray = *TrayComp1(form);
        QCOMPARE(tray.Active(), on);
        QCOMPARE(tray.Enabled(), on);
        QCOMPARE(tray.Hint(), on ? QStringLiteral("Vostel. 1 users") : QString());
        QVERIFY(!tray.Animated());
        QCOMPARE(tray.CurrentFrame(), -1);
        // No tray host on this platform: the state is kept all the same.
        QVERIFY(!tray.Shown());

        // The layout's fixed parts, whatever the setting.
        QCOMPARE(tray.Interval(), 150);
        QCOMPARE(tray.PopupMenu(), TrayPopupMenu1(form));
        QVERIFY(!tray.Icon().isNull());
        QCOMPARE(tray.Icon().pixmap(32, 32).size(), QSize(32, 32));
        QCOMPARE(form.windowIcon().cacheKey() != 0, true);
        QCOMPARE(form.windowIcon().pixmap(32, 32).toImage(), tray.Icon().pixmap(32, 32).toImage());
        QCOMPARE(tray.Icons().size(), 15);
        QSet<qint64> distinct;
        for (const QIcon& frame : tray.Icons()) {
            const QImage image = frame.pixmap(32, 32).toImage();
            QCOMPARE(image.size(), QSize(32, 32));
            distinct.insert(static_cast<qint64>(qHashBits(image.constBits(), image.sizeInBytes())));
        }
        QVERIFY2(distinct.size() >= 8, "the frames should differ from one another");

        form.close();
        QVERIFY(!tray.Active());
        QVERIFY(!tray.Enabled());
    }

    void hintCountsTheRosterEntriesLessOne_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("hint");
        QTest::newRow("only the separators") << 2 << QStringLiteral("Vostel. 1 users");
        QTest::newRow("three users") << 5 << QStringLiteral("Vostel. 4 users");
        QTest::newRow("one user") << 3 << QStringLiteral("Vostel. 2 users");
        QTest::newRow("empty list") << 0 << QStringLiteral("Vostel. -1 users");
        QTest::newRow("largest count") << 2147483647 << QStringLiteral("Vostel. 2147483646 users");
    }

    void hintCountsTheRosterEntriesLessOne() {
        QFETCH(int, count);
        QFETCH(QString, hint);
        ProgramFixture program(kMonitorOn);
        program.Form().UpdateTrayHint(count);
        QCOMPARE(TrayComp1(program.Form())->Hint(), hint);
    }

    void hintFollowsTheRoster() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        const auto reply = [&form](const char* name, const char* address, int16_t status) {
            auto entry = std::make_unique<UserEntry>();
            entry->Name = name;
            entry->Address = address;
            entry->Status = status;
            entry->LastSeen = State.RefreshCount.load();
            UserIdEvent event(std::move(entry));
            QVERIFY(form.HandleAppMessage(&event));
        };
        const auto hint = [&form] { return TrayComp1(form)->Hint(); };
        reply("anna", "198.18.0.2", 0);
        QCOMPARE(hint(), QStringLiteral("Vostel. 2 users"));
        reply("boris", "198.18.0.3", 1);
        QCOMPARE(hint(), QStringLiteral("Vostel. 3 users"));
        reply("carl", "198.18.0.4", 0);
        QCOMPARE(hint(), QStringLiteral("Vostel. 4 users"));
        // A move between the groups takes the user out and puts it back.
        reply("anna", "198.18.0.2", 2);
        QCOMPARE(hint(), QStringLiteral("Vostel. 4 users"));
        // Users that stop answering drop out at a refresh; the hint follows at once.
        for (int i = 0; i < 4; ++i) {
            form.SearchTimer();
            reply("boris", "198.18.0.3", 1);
        }
        QCOMPARE(State.UserList->GetCount(), 3);
        QCOMPARE(hint(), QStringLiteral("Vostel. 2 users"));
    }

    void animationStartDecision_data() {
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("applicationActive");
        QTest::addColumn<bool>("animates");
        QTest::newRow("in the background, online") << true << 0 << false << true;
        QTest::newRow("in the background, away") << true << 1 << false << false;
        QTest::newRow("in the background, dnd") << true << 2 << false << false;
        QTest::newRow("monitor off") << false << 0 << false << false;
        QTest::newRow("program active") << true << 0 << true << false;
    }

    void animationStartDecision() {
        QFETCH(bool, monitor);
        QFETCH(int, status);
        QFETCH(bool, applicationActive);
        QFETCH(bool, animates);
        ProgramFixture program(monitor ? kMonitorOn : "");
        TMainForm& form = program.Form();
        if (applicationActive) MakeActive(form);
        QCOMPARE(QApplication::activeWindow() != nullptr, applicationActive);
        State.Status = static_cast<int16_t>(status);
        AnimationStart(form);
        QCOMPARE(TrayComp1(form)->Animated(), animates);
        QCOMPARE(TrayComp1(form)->CurrentFrame(), animates ? 0 : -1);
    }

    void framesRunInOrderEvery150msAndStartAgain() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        TrayIcon& tray = *TrayComp1(form);
        AnimationStart(form);
        QVERIFY(tray.Animated());
        // 15 frames of 150 ms and a little more: every frame once, in order, then the first.
        const QList<int> seen = WatchFrames(tray, 15 * 150 + 200);
        QList<int> expected;
        for (int i = 0; i < 15; ++i) expected.append(i);
        expected.append(0);
        QCOMPARE(seen.mid(0, 16), expected);

        // A further message while it runs changes nothing; the frames go on.
        const int before = tray.CurrentFrame();
        AnimationStart(form);
        QCOMPARE(tray.CurrentFrame(), before);

        // An animation that runs goes on when the status changes to Away.
        State.Status = 1;
        AnimationStart(form);
        QVERIFY(tray.Animated());
        QVERIFY(WatchFrames(tray, 400).size() >= 2);
    }

    void activationStopsTheAnimationUnlessMinimised() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        TrayIcon& tray = *TrayComp1(form);
        form.showMinimized();
        AnimationStart(form);
        QVERIFY(tray.Animated());
        // Activated while minimised: the animation stays.
        form.OnActivate();
        QVERIFY(tray.Animated());

        form.showNormal();
        form.OnActivate();
        QVERIFY(!tray.Animated());
        QCOMPARE(tray.CurrentFrame(), -1);
        QVERIFY(form.isVisible());
        QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
    }

    void activationLeavesTheIconAloneWithoutTheMonitor() {
        ProgramFixture program;
        TrayIcon& tray = *TrayComp1(program.Form());
        tray.SetAnimated(true);
        program.Form().OnActivate();
        QVERIFY(tray.Animated());
    }

    void minimisingHidesOnlyWithTheMonitor_data() {
        QTest::addColumn<bool>("monitor");
        QTest::newRow("monitor on") << true;
        QTest::newRow("monitor off") << false;
    }

    void minimisingHidesOnlyWithTheMonitor() {
        QFETCH(bool, monitor);
        ProgramFixture program(monitor ? kMonitorOn : "");
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showMinimized();
        // With the monitor the window (and its taskbar entry) goes; without it, it
        // stays minimised in the taskbar.
        QTRY_COMPARE(form.isHidden(), monitor);
        QTest::qWait(50);
        QCOMPARE(form.isHidden(), monitor);
        QVERIFY(form.isMinimized());
        QCOMPARE(form.isVisible(), !monitor);
    }

    void withoutANotificationAreaMinimisingKeepsTheTaskbarEntry() {
        TrayIcon::SetHostAvailableForTesting(false);
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showMinimized();
        QTest::qWait(50);
        TrayIcon::SetHostAvailableForTesting(true);
        // A hidden window could not come back without an icon to click.
        QVERIFY(!form.isHidden());
        QVERIFY(form.isMinimized());
    }

    void restoreAndDoubleClickBringTheWindowBack_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Restore item") << QStringLiteral("restore");
        QTest::newRow("double click") << QStringLiteral("double click");
        QTest::newRow("handler") << QStringLiteral("handler");
    }

    void restoreAndDoubleClickBringTheWindowBack() {
        QFETCH(QString, how);
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showMinimized();
        QTRY_VERIFY(form.isHidden());
        auto* icon = TrayComp1(form)->findChild<QSystemTrayIcon*>();
        QVERIFY(icon != nullptr);
        if (how == QLatin1String("restore")) {
            Restore1(form)->trigger();
        } else if (how == QLatin1String("double click")) {
            emit icon->activated(QSystemTrayIcon::DoubleClick);
        } else {
            form.TrayComp1DblClick();
        }
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
        // The window system has been asked to make it the active window.
        QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
    }

    void aDisabledIconIgnoresTheMouse() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        TrayIcon& tray = *TrayComp1(form);
        auto* icon = tray.findChild<QSystemTrayIcon*>();
        int doubleClicks = 0;
        QObject::connect(&tray, &TrayIcon::DblClick, [&doubleClicks] { ++doubleClicks; });
        QCOMPARE(icon->contextMenu(), TrayPopupMenu1(form));
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        // A single click is no double click where the host reports both.
        emit icon->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(doubleClicks, 1);
        tray.SetEnabled(false);
        QVERIFY(icon->contextMenu() == nullptr);
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(doubleClicks, 1);
    }

    void trayMenuItemsInOrder() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        QStringList items;
        for (QAction* action : TrayPopupMenu1(form)->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(items, (QStringList{QStringLiteral("&Restore"), QStringLiteral("&Status"),
                                     QStringLiteral("-"), QStringLiteral("&Exit")}));
        QStringList status;
        for (QAction* action : Status2(form)->actions()) status << action->text();
        QCOMPARE(status, (QStringList{QStringLiteral("&Online"), QStringLiteral("&Away"),
                                      QStringLiteral("&DND (Do not Disturb)")}));
        // No default item: a double click runs no menu item.
        QVERIFY(TrayPopupMenu1(form)->defaultAction() == nullptr);
    }

    void exitGoesThroughTheCloseQuery_data() {
        QTest::addColumn<int>("everlasting");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("everlasting refuses") << 1 << false;
        QTest::newRow("plain exit") << 0 << false;
        QTest::newRow("everlasting, from the tray") << 1 << true;
        QTest::newRow("exit from the tray") << 0 << true;
    }

    void exitGoesThroughTheCloseQuery() {
        QFETCH(int, everlasting);
        QFETCH(bool, hidden);
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        State.Everlasting = everlasting;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (hidden) {
            form.showMinimized();
            QTRY_VERIFY(form.isHidden());
        }
        Exit1(form)->trigger();
        if (everlasting != 0) {
            // Refused without a word: the window and the icon stay as they were.
            QCOMPARE(form.isVisible(), !hidden);
            QVERIFY(TrayComp1(form)->Active());
            QVERIFY(program.boxes.shown.empty());
        } else {
            // The close handler ran: the icon has left the notification area.
            QVERIFY(!form.isVisible());
            QVERIFY(!TrayComp1(form)->Active());
        }
    }

    void trayHostReturnPutsTheIconBack_data() {
        QTest::addColumn<bool>("monitor");
        QTest::newRow("monitor on") << true;
        QTest::newRow("monitor off") << false;
    }

    void trayHostReturnPutsTheIconBack() {
        QFETCH(bool, monitor);
        ProgramFixture program(monitor ? kMonitorOn : "");
        TMainForm& form = program.Form();
        TrayIcon& tray = *TrayComp1(form);
        if (monitor) {
            AnimationStart(form);
            tray.SetHint(QStringLiteral("stale"));
        }
        // The tray signals the form, as a host's return does.
        emit tray.HostRestart();
        QCOMPARE(tray.Active(), monitor);
        QCOMPARE(tray.Hint(), monitor ? QStringLiteral("Vostel. 1 users") : QString());
        // An animation in progress goes on.
        QCOMPARE(tray.Animated(), monitor);
    }

    void aStatusNotifierWatcherComingBackIsNoticed() {
        ProgramFixture program(kMonitorOn);
        TrayIcon& tray = *TrayComp1(program.Form());
        int restarts = 0;
        QObject::connect(&tray, &TrayIcon::HostRestart, [&restarts] { ++restarts; });
        // The watcher is registered from a connection of its own, as a tray host would.
        QDBusConnection host = QDBusConnection::connectToBus(
            QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("host"));
        QVERIFY(host.isConnected());
        const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
        QVERIFY(host.registerService(service));
        QTRY_COMPARE(restarts, 1);
        QVERIFY(host.unregisterService(service));
        QTest::qWait(100);
        QCOMPARE(restarts, 1);
        QVERIFY(host.registerService(service));
        QTRY_COMPARE(restarts, 2);
        QVERIFY(host.unregisterService(service));

        // An inactive icon does not call back.
        tray.SetActive(false);
        QVERIFY(host.registerService(service));
        QTest::qWait(200);
        QCOMPARE(restarts, 2);
        QVERIFY(host.unregisterService(service));
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    }
};

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
