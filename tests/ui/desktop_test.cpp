// The main window on a real desktop: an X server of the test's own (Xvfb) with a
// window manager (openbox) and a notification area (trayer). Input goes through
// the X server (XTest, by xdotool) and the window's state is read back from it, so
// the frames, the minimised state, the keyboard layout and the activation are the
// ones a user meets:
// - Alt+S and Alt+A by the key's Latin letter, also under non-Latin layouts;
// - the pop-up brings a minimised window to the front;
// - the window comes back from the tray where the user left it, with its size;
// - the tray animation stops when the window comes back and is the active window;
// - the About box is centred by its frame on the screen;
// - a right-click in the roster opens the menu and leaves the selection alone;
// - the pane has its own Copy / Select All menu, the input line its edit menu.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <string>

#include "app/ProgramState.h"
#include "support/BoxHelpers.h"
#include "support/FormControls.h"
#include "support/PaneHelpers.h"
#include "support/ProgramFixture.h"
#include "support/XDesktop.h"
#include "support/XSession.h"
#include "support/XTestMain.h"
#include "ui/AboutDialog.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"

namespace {

Child gServer;
Child gWindowManager;
Child gPanel;

// The widget Qt docks into the panel, once it is on show there.
QWidget* DockedIcon() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// The docked icon once it has stayed the same widget for a moment (a late
// announcement of the panel puts the icon in anew).
QPointer<QWidget> SettledIcon() {
    QPointer<QWidget> icon;
    QElapsedTimer steady;
    steady.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QWidget* now = DockedIcon();
        if (now == nullptr || now != icon) {
            icon = now;
            steady.restart();
        } else if (steady.elapsed() > 300) {
            return icon;
        }
        QTest::qWait(50);
    }
    return nullptr;
}

// The window on show, framed by the window manager and active.
bool ShowFramed(TMainForm& form) {
    form.show();
    if (!QTest::qWaitForWindowActive(&form)) return false;
    for (int i = 0; i < 250; ++i) {
        if (!ReadGeometry(form.winId()).frame.isNull() && ActiveWindow() == form.winId()) {
            return true;
        }
        QTest::qWait(20);
    }
    return false;
}

void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// The row of the roster that shows this text.
QListWidgetItem* Row(QListWidget* list, const char* text) {
    const auto rows = list->findItems(QString::fromUtf8(text), Qt::MatchExactly);
    return rows.isEmpty() ? nullptr : rows.first();
}

QStringList SelectedRows(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) rows << list->item(i)->text();
    }
    rows.sort();
    return rows;
}

// Chooses a menu item with the real pointer: the pointer rests on the item until
// the menu highlights it, which shows that the menu has the pointer, then clicks.
bool ChooseItem(QMenu* menu, QAction* item) {
    if (!QTest::qWaitForWindowExposed(menu)) return false;
    const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
    for (int i = 0; i < 100 && menu->activeAction() != item; ++i) {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x() + i % 2),
                 QString::number(at.y())});
        QTest::qWait(30);
    }
    return menu->activeAction() == item && Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// What a right-click opened: the menu on show (null for none) and its items.
struct OpenedMenu {
    QMenu* menu = nullptr;
    QStringList texts;
    QList<bool> enabled;
    QStringList selectedRows;  // the roster's selection while the menu was open
};

// A right-click of the real pointer at a point of a widget. The window's menu runs
// a loop of its own, so what is on show is read from inside it: the menu, its
// items and the roster's selection; then the item that `choose` names is clicked,
// or the menu is closed with Esc when it names none.
OpenedMenu RightClick(QWidget* widget, QPoint at, QListWidget* list,
                      const std::function<int(const OpenedMenu&)>& choose = {}) {
    OpenedMenu seen;
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        poll.stop();
        QTest::qWait(50);
        seen.menu = menu;
        for (const QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            seen.texts << item->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
            seen.enabled << item->isEnabled();
        }
        if (list != nullptr) seen.selectedRows = SelectedRows(list);
        const int index = choose ? choose(seen) : -1;
        QList<QAction*> items;
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator()) items << item;
        }
        if (index >= 0 && index < items.size()) {
            ChooseItem(menu, items[index]);
        } else {
            PressKeys(QStringLiteral("Escape"));
        }
        done = true;
    });
    poll.start(10);
    if (!PointerClick(widget, at, 3)) return seen;
    for (int waited = 0; waited < 5000 && !(done && QApplication::activePopupWidget() == nullptr);
         waited += 20) {
        QTest::qWait(20);
    }
    return seen;
}

// The keyboard map of the X server, as the user would set it.
bool SetLayout(const QString& layout) {
    return RunOk(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout});
}

// Goes to the tray by a key or the window manager's minimise, as the row says.
bool ToTray(TMainForm& form, const QString& how) {
    if (how == QLatin1String("Esc")) return PressKeys(QStringLiteral("Escape"));
    return Xdotool({QStringLiteral("windowminimize"), QString::number(form.winId())});
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable()); }

    void cleanup() {
        ClosePopups();
        SetLayout(QStringLiteral("us"));
        // A modifier left down by a failed step would turn the next clicks into the
        // window manager's Alt+drag.
        Xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L"), QStringLiteral("Shift_L")});
    }

    void altKeysFollowTheLayoutAndFallBackToTheKeysPlace_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("sends");  // "to", "all" or "" for nothing
        // Keys are named by the symbols the layout puts on them, so xdotool presses
        // the key that carries them and the server reports that key's code.
        QTest::newRow("us: Alt+S") << "us"
                                   << "alt+s"
                                   << "to";
        QTest::newRow("ru: Alt and the S key (Cyrillic yeru)") << "ru"
                                                               << "alt+Cyrillic_yeru"
                                                               << "to";
        QTest::newRow("ru: Alt and the A key (Cyrillic ef)") << "ru"
                                                             << "alt+Cyrillic_ef"
                                                             << "all";
        QTest::newRow("fr: Alt and the key labelled A") << "fr"
                                                        << "alt+a"
                                                        << "all";
        QTest::newRow("fr: Alt and the key labelled Q, the US A place") << "fr"
                                                                        << "alt+q"
                                                                        << "";
        // Russian first, French second: the first Latin group gives the letter.
        QTest::newRow("ru,fr: the key that is A in French (Cyrillic short i)")
            << "ru,fr"
            << "alt+Cyrillic_shorti"
            << "all";
        QTest::newRow("ru,fr: the US A place, Q in French (Cyrillic ef)") << "ru,fr"
                                                                          << "alt+Cyrillic_ef"
                                                                          << "";
    }

    void altKeysFollowTheLayoutAndFallBackToTheKeysPlace() {
        QFETCH(QString, layout);
        QFETCH(QString, keys);
        QFETCH(QString, sends);
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        AddPeer(form, "Olek", "127.0.0.2");
        Row(ListBox1(form), "Olek")->setSelected(true);
        QVERIFY(ShowFramed(form));
        QVERIFY(SetLayout(layout));
        // Qt reads the new map from the server's notification.
        QTest::qWait(300);
        Edit1(form)->setFocus();
        Edit1(form)->setText(QStringLiteral("privet"));
        const int linesBefore = Memo1(form)->LineCount();

        QVERIFY(PressKeys(keys));
        if (sends == QLatin1String("to")) {
            QTRY_VERIFY(PaneLines(*Memo1(form)).contains(QStringLiteral("(Mira)(Olek): privet")));
        } else if (sends == QLatin1String("all")) {
            QTRY_VERIFY(PaneLines(*Memo1(form)).contains(QStringLiteral("(Mira): privet")));
        } else {
            QTest::qWait(300);
            QCOMPARE(Memo1(form)->LineCount(), linesBefore);
            return;
        }
        // Sent once, and the letter is not typed into the line.
        QTRY_COMPARE(Edit1(form)->text(), QString());
        QTest::qWait(200);
        QVERIFY(Edit1(form)->text().isEmpty());
    }

    void popUpBringsAMinimisedWindowToTheFront() {
        ProgramFixture program("[Main]\nUserName=Mira\n[Settings]\nPopUp=2\n");
        TMainForm& form = program.Form();
        QVERIFY(ShowFramed(form));
        QVERIFY(Xdotool({QStringLiteral("windowminimize"), QString::number(form.winId())}));
        QTRY_COMPARE(WmState(form.winId()), QStringLiteral("Iconic"));
        QTRY_VERIFY(form.isMinimized());

        QCoreApplication::postEvent(qApp,
                                    Incoming(UM_USER_MSG, "SendUserMsg\nAda\nhello").release());
        QTRY_VERIFY(PaneLines(*Memo1(form)).contains(QStringLiteral("(Ada): hello")));
        QTRY_COMPARE(WmState(form.winId()), QStringLiteral("Normal"));
        QTRY_COMPARE(ActiveWindow(), form.winId());
        QVERIFY(!form.isMinimized());
    }

    void theWindowComesBackFromTheTrayWhereTheUserLeftIt_data() {
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("back");
        QTest::newRow("Esc, double click") << "Esc"
                                           << "double click";
        QTest::newRow("minimise, &Restore") << "minimise"
                                            << "Restore";
    }

    void theWindowComesBackFromTheTrayWhereTheUserLeftIt() {
        QFETCH(QString, away);
        QFETCH(QString, back);
        ProgramFixture program(
            "[Main]\nUserName=Mira\n[Settings]\nEnableMonitor=1\nEscMinimizeKey=1\n");
        TMainForm& form = program.Form();
        const QPointer<QWidget> icon = SettledIcon();
        QVERIFY(icon);
        QVERIFY(ShowFramed(form));
        // The user moves the window away from where the window manager put it and
        // makes it larger.
        const QString id = QString::number(form.winId());
        QVERIFY(Xdotool(
            {QStringLiteral("windowsize"), id, QStringLiteral("530"), QStringLiteral("340")}));
        QVERIFY(Xdotool(
            {QStringLiteral("windowmove"), id, QStringLiteral("377"), QStringLiteral("301")}));
        QTRY_COMPARE(ReadGeometry(form.winId()).client.size(), QSize(530, 340));
        QTRY_COMPARE(ReadGeometry(form.winId()).client.topLeft(), QPoint(377, 301));
        QTest::qWait(100);
        const XGeometry left = ReadGeometry(form.winId());

        QVERIFY(ToTray(form, away));
        QTRY_VERIFY(form.isHidden());
        QTRY_VERIFY(!ReadGeometry(form.winId()).viewable);

        if (back == QLatin1String("double click")) {
            QVERIFY(PointerClick(icon, QPoint(5, 5), 1, 2));
        } else {
            QVERIFY(PointerClick(icon, QPoint(5, 5), 3));
            QTRY_VERIFY(TrayPopupMenu1(form)->isVisible());
            QVERIFY(ChooseItem(TrayPopupMenu1(form), Restore1(form)));
        }
        QTRY_VERIFY(ReadGeometry(form.winId()).viewable);
        QTRY_COMPARE(ActiveWindow(), form.winId());
        QTest::qWait(200);
        const XGeometry now = ReadGeometry(form.winId());
        QCOMPARE(now.client, left.client);
        QCOMPARE(now.Outer(), left.Outer());
    }

    void restoreFromTheTrayMenuStopsTheAnimation_data() {
        QTest::addColumn<QString>("away");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("the window manager's minimise") << "minimise";
    }

    void restoreFromTheTrayMenuStopsTheAnimation() {
        QFETCH(QString, away);
        // The window manager may take the minimised state back while the window is in
        // the tray; the window must come back shown all the same, not go back there.
        ProgramFixture program(
            "[Main]\nUserName=Mira\n[Settings]\nEnableMonitor=1\nEscMinimizeKey=1\n");
        TMainForm& form = program.Form();
        const QPointer<QWidget> icon = SettledIcon();
        QVERIFY(icon);
        QVERIFY(ShowFramed(form));
        QVERIFY(ToTray(form, away));
        QTRY_VERIFY(form.isHidden());
        QTRY_VERIFY(!ReadGeometry(form.winId()).viewable);
        // A message while the window is in the tray sets the icon going.
        QCoreApplication::postEvent(qApp,
                                    Incoming(UM_USER_MSG, "SendUserMsg\nAda\nhello").release());
        QTRY_VERIFY(TrayComp1(form)->Animated());

        QVERIFY(PointerClick(icon, QPoint(5, 5), 3));
        QTRY_VERIFY(TrayPopupMenu1(form)->isVisible());
        QVERIFY(ChooseItem(TrayPopupMenu1(form), Restore1(form)));
        QTRY_VERIFY(ReadGeometry(form.winId()).viewable);
        QTRY_COMPARE(ActiveWindow(), form.winId());
        QTRY_VERIFY(!TrayComp1(form)->Animated());
    }

    void aboutIsCentredByItsFrameOnTheScreen() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        form.move(0, 0);
        QVERIFY(ShowFramed(form));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QVERIFY(AboutDlg != nullptr);
            QVERIFY(QTest::qWaitForWindowActive(AboutDlg));
            const WId box = AboutDlg->winId();
            QTRY_VERIFY(!ReadGeometry(box).frame.isNull());
            // The box may still move to its place once the frame is known.
            QTRY_VERIFY(qAbs(ReadGeometry(box).Outer().center().y() - screen.center().y()) <= 1);
            QTest::qWait(100);
            const QRect outer = ReadGeometry(box).Outer();
            QVERIFY2(qAbs(outer.center().x() - screen.center().x()) <= 1,
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                    .arg(outer.x())
                                    .arg(outer.y())
                                    .arg(outer.width())
                                    .arg(outer.height())));
            QVERIFY(qAbs(outer.center().y() - screen.center().y()) <= 1);
            checked = true;
            AboutDlg->accept();
        });
        QTimer::singleShot(10000, [] {
            if (AboutDlg != nullptr) AboutDlg->reject();
        });
        form.About1Click();
        QVERIFY(checked);
    }

    void rightClickInTheRosterOpensTheMenuAndKeepsTheSelection() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        for (const char* name : {"Anna", "Boris", "Carl"}) {
            AddPeer(form, name, "127.0.0.2");
        }
        QListWidget* list = ListBox1(form);
        QVERIFY(ShowFramed(form));
        for (const char* name : {"Anna", "Boris", "Carl"}) Row(list, name)->setSelected(true);
        const QStringList three{QStringLiteral("Anna"), QStringLiteral("Boris"),
                                QStringLiteral("Carl")};
        QTRY_COMPARE(SelectedRows(list), three);

        // A right-click on a user, on a separator and below the rows.
        const QRect lastRow = list->visualItemRect(list->item(list->count() - 1));
        const QPoint places[] = {
            list->visualItemRect(Row(list, "Boris")).center(),
            list->visualItemRect(Row(list, "--- Online ---")).center(),
            QPoint(lastRow.center().x(), lastRow.bottom() + 20),
        };
        for (const QPoint& place : places) {
            const OpenedMenu opened = RightClick(list->viewport(), place, list);
            QCOMPARE(opened.menu, PopupMenu1(form));
            QCOMPARE(opened.selectedRows, three);
            QCOMPARE(SelectedRows(list), three);
        }
    }

    void thePaneHasItsOwnCopyMenu() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        form.ShowLine("Ada", "first line", "");
        form.ShowLine("Ada", "second line", "");
        QVERIFY(ShowFramed(form));
        MessagePane* pane = Memo1(form);
        const QPoint inPane = pane->viewport()->rect().center();
        const QStringList copyMenu{QStringLiteral("Copy"), QStringLiteral("Select All")};

        // Select All, then Copy, from the pane's menu; Copy is off while nothing is
        // selected.
        OpenedMenu opened =
            RightClick(pane->viewport(), inPane, nullptr, [](const OpenedMenu&) { return 1; });
        QVERIFY(opened.menu != nullptr);
        QVERIFY(opened.menu != PopupMenu1(form));
        QCOMPARE(opened.texts, copyMenu);
        QCOMPARE(opened.enabled, (QList<bool>{false, true}));
        QTRY_COMPARE(pane->SelectedText(), PaneLines(*pane).join(QLatin1Char('\n')));

        QGuiApplication::clipboard()->clear();
        opened = RightClick(pane->viewport(), inPane, nullptr, [](const OpenedMenu&) { return 0; });
        QCOMPARE(opened.texts, copyMenu);
        QCOMPARE(opened.enabled, (QList<bool>{true, true}));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), pane->SelectedText());

        // The input line keeps its own edit menu.
        opened = RightClick(Edit1(form), Edit1(form)->rect().center(), nullptr);
        QVERIFY(opened.menu != nullptr);
        QVERIFY(opened.menu != PopupMenu1(form));
        QVERIFY(opened.texts.contains(QStringLiteral("Paste")));

        // The rest of the window has the window's menu: between the two buttons.
        const QPoint between =
            (Button2(form)->geometry().topRight() + Button1(form)->geometry().bottomLeft()) / 2;
        opened = RightClick(&form, between, nullptr);
        QCOMPARE(opened.menu, PopupMenu1(form));
    }
};

int main(int argc, char** argv) {
    // An X server, a window manager and a panel of the test's own, whatever display
    // the caller has; no session bus, so that nothing is started on one's behalf.
    if (!StartDesktop(gServer, gWindowManager)) return 1;
    if (!gPanel.Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                       "--height", "32", "--transparent", "false"})) {
        std::fprintf(stderr, "cannot start trayer (package trayer)\n");
        return 1;
    }
    for (const char* tool : {"xdotool", "setxkbmap", "xwininfo", "xprop"}) {
        if (FindProgram(tool).empty()) {
            std::fprintf(stderr, "cannot find %s (packages xdotool, x11-xkb-utils, x11-utils)\n",
                         tool);
            return 1;
        }
    }
    const int result = RunOnOwnDisplay<DesktopTest>(argc, argv);
    gPanel.Stop();
    gWindowManager.Stop();
    gServer.Stop();
    return result;
}

#include "desktop_test.moc"
