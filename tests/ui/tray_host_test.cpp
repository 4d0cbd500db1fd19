// The tray icon in a real notification area: an X server of the test's own (Xvfb)
// with the trayer panel as tray host. The icon docks into the panel, shows its
// hint, animates, answers the mouse, and comes back when the panel is restarted or
// appears only after the program. With VOSTEL_SCREENSHOTS set to a directory, the
// program instead saves pictures of every window, menu and box there (docs/ holds
// them): VOSTEL_SCREENSHOTS=$PWD/docs build/tests/ui_tray_host_test
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <string>

#include "app/ProgramState.h"
#include "net/Roster.h"
#include "support/FormControls.h"
#include "support/ProgramFixture.h"
#include "support/XSession.h"
#include "ui/AboutDialog.h"
#include "ui/InfoDialog.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/QtBoxes.h"
#include "ui/TrayIcon.h"
#include "ui/core/TrayRules.h"

namespace {

const char* const kMonitorOn = "[Settings]\nEnableMonitor=1\n";

Child gServer;
Child gPanel;

bool StartPanel() {
    return gPanel.Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                         "--height", "32", "--transparent", "false"});
}

// The widget Qt docks into an X11 tray, once it is on show.
QWidget* DockedIcon() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// The X window that holds a window: the panel's socket when docked, else the root.
QString ParentWindow(QWidget* widget, QString* root = nullptr) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"),
                                            QString::number(widget->winId())});
    info.waitForFinished();
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto id = [&text](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) +
                                         QStringLiteral(" window id: (0x[0-9a-f]+)"));
        return pattern.match(text).captured(1);
    };
    if (root != nullptr) *root = id("Root");
    return id("Parent");
}

bool DockedInPanel(QWidget* widget) {
    QString root;
    const QString parent = ParentWindow(widget, &root);
    return !parent.isEmpty() && parent != root;
}

// The docked icon once it has stayed the same widget, in the panel, for a moment.
// A tray manager's announcement that arrives late makes the program put its icon
// in anew, which replaces the widget.
QPointer<QWidget> SettledIcon() {
    QPointer<QWidget> icon;
    QElapsedTimer steady;
    steady.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QWidget* now = DockedIcon();
        if (now == nullptr || now != icon || !DockedInPanel(now)) {
            icon = now;
            steady.restart();
        } else if (steady.elapsed() > 300) {
            return icon;
        }
        QTest::qWait(50);
    }
    return nullptr;
}

// What the docked icon shows on the screen; nothing once the icon is gone.
QImage OnScreen(QWidget* icon) {
    if (icon == nullptr) return {};
    const QPoint corner = icon->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, corner.x(), corner.y(), icon->width(), icon->height())
        .toImage();
}

int ColourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

}  // namespace

class TrayHostTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable()); }

    void iconDocksWithItsHint() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        QVERIFY(TrayComp1(form)->Active());
        const QPointer<QWidget> icon = SettledIcon();
        QVERIFY(icon);
        QVERIFY(TrayComp1(form)->Shown());
        // The program icon is drawn in the panel.
        QTRY_VERIFY(ColourCount(OnScreen(icon)) >= 4);

        // The hint, as the icon carries it and as pointing at it shows it.
        QCOMPARE(icon->toolTip(), QStringLiteral("Vostel. 1 users"));
        QTest::mouseMove(icon, QPoint(icon->width() / 2, icon->height() / 2));
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Vostel. 1 users"));
        QToolTip::hideText();
        form.UpdateTrayHint(5);
        QCOMPARE(icon->toolTip(), QStringLiteral("Vostel. 4 users"));

        form.close();
        QTRY_VERIFY(DockedIcon() == nullptr);
    }

    void animationShowsInThePanel() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        const QPointer<QWidget> icon = SettledIcon();
        QVERIFY(icon);
        QTRY_VERIFY(ColourCount(OnScreen(icon)) >= 4);
        const QImage still = OnScreen(icon);
        AnimationStart(form);
        QVERIFY(TrayComp1(form)->Animated());
        QSet<qint64> pictures;
        for (int i = 0; i < 12; ++i) {
            QTest::qWait(100);
            const QImage image = OnScreen(icon);
            pictures.insert(static_cast<qint64>(qHashBits(image.constBits(), image.sizeInBytes())));
        }
        QVERIFY2(pictures.size() >= 4, "the panel should show the frames changing");
        TrayComp1(form)->SetAnimated(false);
        QTRY_COMPARE(OnScreen(icon), still);
    }

    void theMouseOpensTheMenuAndRestoresTheWindow() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        const QPointer<QWidget> icon = SettledIcon();
        QVERIFY(icon);
        QTest::mouseClick(icon, Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(TrayPopupMenu1(form)->isVisible());
        TrayPopupMenu1(form)->hide();

        QVERIFY(form.isHidden());
        QTest::mouseDClick(icon, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(form.isVisible());
    }

    void panelRestartPutsTheIconBack() {
        ProgramFixture program(kMonitorOn);
        TMainForm& form = program.Form();
        TrayIcon& tray = *TrayComp1(form);
        QVERIFY(SettledIcon());
        AnimationStart(form);
        gPanel.Stop();
        QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        // Only the restart handling puts the current count back into the hint.
        tray.SetHint(QStringLiteral("stale"));
        QVERIFY(StartPanel());
        QTRY_COMPARE(tray.Hint(), QStringLiteral("Vostel. 1 users"));
        const QPointer<QWidget> icon = SettledIcon();
        QVERIFY(icon);
        QCOMPARE(icon->toolTip(), QStringLiteral("Vostel. 1 users"));
        // An animation in progress goes on.
        QVERIFY(tray.Animated());
        QVERIFY(tray.Shown());
    }

    void aPanelStartedLaterGetsTheIcon() {
        gPanel.Stop();
        QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        ProgramFixture program(kMonitorOn);
        TrayIcon& tray = *TrayComp1(program.Form());
        // Without a host the icon keeps its state.
        QVERIFY(tray.Active());
        QVERIFY(!tray.Shown());
        QCOMPARE(tray.Hint(), QStringLiteral("Vostel. 1 users"));
        QVERIFY(StartPanel());
        const QPointer<QWidget> icon = SettledIcon();
        QVERIFY(icon);
        QVERIFY(tray.Shown());
        QCOMPARE(icon->toolTip(), QStringLiteral("Vostel. 1 users"));
    }
};

// The program's message box on show, if any.
QMessageBox* ShownBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

// Once the next message box is on show, saves its picture to path and presses
// its button; saved turns false when the picture cannot be written. The watch
// ends with the timer that is returned.
std::unique_ptr<QTimer> AnswerNextBox(const QString& path, QMessageBox::StandardButton button,
                                      bool& saved) {
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, [poll = poll.get(), path, button, &saved] {
        QMessageBox* box = ShownBox();
        if (box == nullptr) return;
        poll->stop();
        QTimer::singleShot(300, box, [box, path, button, &saved] {
            saved = box->grab().save(path) && saved;
            box->button(button)->click();
        });
    });
    poll->start(20);
    return poll;
}

// The screen where the window lies, with whatever is open over it.
QPixmap ScreenOver(const QWidget& window) {
    const QPoint corner = window.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, corner.x(), corner.y(), window.width(),
                                                        window.height());
}

// Pictures of every window and menu for the documentation, taken in the panel
// when VOSTEL_SCREENSHOTS names a directory.
int TakeScreenshots(const QString& dir) {
    ProgramFixture program(kMonitorOn);
    TMainForm& form = program.Form();
    const std::string system = "Unknow v6.1 build 0 (Linux 6.1.0-18-amd64)";
    State.InsertTime = 1;
    HandleUserId(form, std::make_unique<UserEntry>(UserEntry{
                           "Carl", "198.18.0.4", "Unknow v5.1 build 2600 (Service Pack 3)", 1,
                           "Back at three", 1}));
    HandleUserId(form,
                 std::make_unique<UserEntry>(UserEntry{"Boris", "198.18.0.3", system, 0, "", 1}));
    HandleUserId(form, std::make_unique<UserEntry>(
                           UserEntry{"Anna", "198.18.0.2", system, 0, "Room 12, second floor", 1}));
    form.ShowLine("Anna", "Good morning, everybody!", "");
    form.ShowLine("Boris", "Mira, the printer on the 2nd floor is fixed.", "Mira");
    form.ShowLine("Anna",
                  "Lunch at 12:30 in the usual place? Anyone who wants to come along is "
                  "welcome, we have booked a long table.",
                  "");
    Edit1(form)->setText(QStringLiteral("See you there"));
    form.show();
    bool saved = QTest::qWaitForWindowExposed(&form);
    QTest::qWait(300);
    saved = form.grab().save(dir + QStringLiteral("/main-window.png")) && saved;
    // The pane's own menu, opened over the selected lines; the picture is the
    // screen where the window lies, so that the menu shows on it.
    MessagePane* pane = Memo1(form);
    pane->SelectAll();
    QTimer::singleShot(300, [&] {
        const QPoint corner = form.mapToGlobal(QPoint(0, 0));
        saved = QGuiApplication::primaryScreen()
                    ->grabWindow(0, corner.x(), corner.y(), form.width(), form.height())
                    .save(dir + QStringLiteral("/pane-menu.png")) &&
                saved;
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    const QPoint inPane(pane->viewport()->width() / 3, 40);
    QContextMenuEvent open(QContextMenuEvent::Mouse, inPane, pane->viewport()->mapToGlobal(inPane));
    QApplication::sendEvent(pane->viewport(), &open);
    pane->ClearSelection();
    // The window's menu, opened over the user list, with a second name to switch to.
    State.UserName2 = "Mira";
    form.PopupMenu1Popup();
    PopupMenu1(form)->popup(ListBox1(form)->mapToGlobal(QPoint(30, 40)));
    QTest::qWait(300);
    saved = ScreenOver(form).save(dir + QStringLiteral("/window-menu.png")) && saved;
    PopupMenu1(form)->hide();
    // The program's own boxes, shown as the program shows them: the error box after
    // SendTo with nobody selected, and the question before the program ends.
    QtBoxes qtBoxes;
    SetBoxPresenter(&qtBoxes);
    ListBox1(form)->clearSelection();
    const QString errorBox = dir + QStringLiteral("/error-box.png");
    const QString question = dir + QStringLiteral("/quit-question.png");
    QFile::remove(errorBox);
    QFile::remove(question);
    {
        const auto watch = AnswerNextBox(errorBox, QMessageBox::Ok, saved);
        form.SendMessageClick2();
    }
    State.ConfirmQuit = 1;
    {
        const auto watch = AnswerNextBox(question, QMessageBox::No, saved);
        form.close();
    }
    State.ConfirmQuit = 0;
    SetBoxPresenter(&program.boxes);
    if (!form.isVisible() || !QFile::exists(errorBox) || !QFile::exists(question)) return 1;
    const QPointer<QWidget> icon = SettledIcon();
    if (!icon) return 1;
    TrayPopupMenu1(form)->popup(icon->mapToGlobal(QPoint(0, icon->height())));
    QTest::qWait(300);
    saved = TrayPopupMenu1(form)->grab().save(dir + QStringLiteral("/tray-menu.png")) && saved;
    TrayPopupMenu1(form)->hide();
    QTimer::singleShot(300, [&] {
        saved = AboutDlg->grab().save(dir + QStringLiteral("/about.png")) && saved;
        AboutDlg->accept();
    });
    form.About1Click();
    QTimer::singleShot(300, [&] {
        saved = InfoDlg->grab().save(dir + QStringLiteral("/user-info.png")) && saved;
        InfoDlg->close();
    });
    form.Info1Click();
    return saved ? 0 : 1;
}

int main(int argc, char** argv) {
    // An X server and a panel of the test's own, whatever display the caller has;
    // no session bus, so that nothing is started on one's behalf.
    if (!StartXServer(gServer)) {
        std::fprintf(stderr, "cannot start Xvfb (package xvfb)\n");
        return 1;
    }
    if (!StartPanel()) {
        std::fprintf(stderr, "cannot start trayer (package trayer)\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        const QString shots = QString::fromLocal8Bit(qgetenv("VOSTEL_SCREENSHOTS"));
        if (!shots.isEmpty()) {
            result = TakeScreenshots(shots);
        } else {
            TrayHostTest test;
            result = QTest::qExec(&test, argc, argv);
        }
    }
    gPanel.Stop();
    gServer.Stop();
    return result;
}

#include "tray_host_test.moc"
