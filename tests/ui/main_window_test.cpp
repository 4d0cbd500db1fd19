// The main window as the user meets it: layout and anchors, colours, caption,
// status and name commands, menus, keys, the pane's lines, incoming messages and
// the log file.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>
#include <string>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "net/Roster.h"
#include "platform/LogFile.h"
#include "platform/OemCodePage.h"
#include "support/FormControls.h"
#include "support/PaneHelpers.h"
#include "support/ProgramFixture.h"
#include "ui/AppEvents.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"

namespace {

// Takes red, green and blue in that order, so the expected colours below read as the swapped form
// of the blue-green-red values in the settings.
QColor Rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// Opens the window active, with one peer to send to, filed as its identity reply
// would be.
bool ActiveWindowWithOnePeer(TMainForm& form) {
    // Showing alone doesn't give keyboard focus; the key tests need an active window, so the
    // helper activates it and waits.
    form.show();
    form.activateWindow();
    // Returns false rather than failing here, so the caller's QVERIFY reports the test that could
    // not get an active window.
    if (!QTest::qWaitForWindowActive(&form)) return false;
    // The peer entry is moved into HandleUserId, so the form files it exactly as it would an entry
    // built from a received identity reply.
    auto peer = std::make_unique<UserEntry>();
    peer->Name = "Olek";
    peer->Address = "127.0.0.1";
    // The refresh count is atomic, so it is read with load(); the peer is stamped with the count
    // current at this moment.
    peer->LastSeen = State.RefreshCount.load();
    HandleUserId(form, std::move(peer));
    return true;
}

}  // namespace

// Qt Test runs each private slot as one test, calling init before and cleanup after every test,
// and each *_data slot supplies the rows for the test of the same name.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Every test starts with OEM code page 437, so single bytes such as 0x81 convert as the tests'
    // comments say; cleanup sets it to 0 afterwards, and the log test sets 866 for itself.
    void init() { SetOemCodePage(437); }
    void cleanup() { SetOemCodePage(0); }

    // Five controls are checked at three client sizes; the pane and list grow with the window
    // while the input line and buttons ride the bottom edge, e.g. going from 475 x 260 to 675 x
    // 400 widens Memo1 by 200 (300 to 500), stretches both tall controls by 140 (205 to 345), and
    // moves Edit1's top from 226 to 366.
    void controlsSitWhereTheLayoutPutsThemAndFollowTheirAnchors() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const struct {
            QWidget* control;
            QRect atLayoutSize;  // client 475 x 260, as in the layout
            QRect grown;         // client 675 x 400
            QRect shrunk;        // client 420 x 150
        } rows[] = {
            {ListBox1(form), {10, 10, 140, 205}, {10, 10, 140, 345}, {10, 10, 140, 95}},
            {Memo1(form), {165, 10, 300, 205}, {165, 10, 500, 345}, {165, 10, 245, 95}},
            {Edit1(form), {165, 226, 300, 24}, {165, 366, 500, 24}, {165, 116, 245, 24}},
            {Button2(form), {10, 226, 60, 25}, {10, 366, 60, 25}, {10, 116, 60, 25}},
            {Button1(form), {90, 226, 60, 25}, {90, 366, 60, 25}, {90, 116, 60, 25}},
        };
        // QWidget::resize sets the client size, without the frame, which is what the rows' numbers
        // describe.
        form.resize(475, 260);
        for (const auto& row : rows) QCOMPARE(row.control->geometry(), row.atLayoutSize);
        form.resize(675, 400);
        for (const auto& row : rows) QCOMPARE(row.control->geometry(), row.grown);
        // Shrinking works the same way: 420 - 475 = -55 takes Memo1 from 300 to 245 wide, and 150
        // - 260 = -110 brings the tall controls to 95 and the bottom row to y 116.
        form.resize(420, 150);
        for (const auto& row : rows) QCOMPARE(row.control->geometry(), row.shrunk);
    }

    // Each row gives the lines of the [Main] section and the outer size expected: nothing set
    // gives 500 x 300, cx and cy are used as given while x and y don't change the size, and values
    // below the minimum come out as 409 x 140.
    void windowOpensWithTheSettingsSizeButNeverBelowTheMinimum_data() {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QSize>("size");
        QTest::newRow("defaults") << "" << QSize(500, 300);
        QTest::newRow("from the settings") << "cx=640\ncy=480\nx=900\ny=700\n" << QSize(640, 480);
        QTest::newRow("too small") << "cx=300\ncy=100\n" << QSize(409, 140);
    }

    void windowOpensWithTheSettingsSizeButNeverBelowTheMinimum() {
        QFETCH(QString, main);
        QFETCH(QSize, size);
        // The fixture takes the whole settings text, so the section header is added here and each
        // row supplies only its keys.
        ProgramFixture program("[Main]\n" + main.toStdString());
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // frameGeometry includes the frame, so cx and cy are outer sizes rather than client sizes.
        QCOMPARE(form.frameGeometry().size(), size);
        // The minimum holds for the outer size, frame included.
        form.resize(1, 1);
        QCOMPARE(form.frameGeometry().size(), QSize(409, 140));
    }

    // Each name is looked up with findChild and reported as the failure message when missing;
    // menus and the timer count as well as widgets.
    void controlsHaveTheirNamesSettingsTabOrderAndAccessibleNames() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        for (const char* name : {"ListBox1", "Memo1", "Edit1", "Button1", "Button2", "Timer1",
                                 "PopupMenu1", "TrayPopupMenu1"}) {
            QVERIFY2(form.findChild<QObject*>(QString::fromLatin1(name)) != nullptr, name);
        }
        QCOMPARE(Button1(form)->text(), QStringLiteral("Send&All"));
        QCOMPARE(Button2(form)->text(), QStringLiteral("&SendTo"));
        QCOMPARE(Edit1(form)->maxLength(), 512);
        QCOMPARE(ListBox1(form)->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(ListBox1(form)->toolTip(), QStringLiteral("List of users"));
        // List rows are 16 pixels high.
        QCOMPARE(ListBox1(form)->sizeHintForRow(0), 16);
        // Characters 14 pixels high, in the window and the controls that show its text.
        for (QWidget* control :
             {static_cast<QWidget*>(&form), static_cast<QWidget*>(Memo1(form)),
              static_cast<QWidget*>(Edit1(form)), static_cast<QWidget*>(ListBox1(form))}) {
            QCOMPARE(control->font().pixelSize(), 14);
        }

        // The expected Tab order starts at the input line and runs through Send&All, &SendTo and
        // the list to the pane.
        QWidget* chain[] = {Edit1(form), Button1(form), Button2(form), ListBox1(form), Memo1(form)};
        for (size_t i = 0; i + 1 < std::size(chain); ++i) {
            QWidget* next = chain[i]->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
            QCOMPARE(next, chain[i + 1]);
        }
        // Every control in the chain needs an accessible name; its object name identifies the
        // failure.
        for (QWidget* control : chain) {
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }

        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Activating the window puts the focus in the input line, ready for typing.
        QCOMPARE(QApplication::focusWidget(), Edit1(form));
    }

    // Colour values are read as 0xBBGGRR: DialogFG=0x030201 gives red 0x01, green 0x02, blue 0x03,
    // and the same swap holds for every key.
    void settingsColoursAreAppliedAsBlueGreenRed() {
        ProgramFixture program(
            "[Colours]\nDialogFG=0x030201\nDialogBG=0x0c0b0a\nUsersFG=0x332211\nUsersBG=0xccbbaa\n"
            "MessagesFG=0x102030\nMessagesBG=0xf0e0d0\nMessageFG=0x445566\nMessageBG=0xddeeff\n");
        TMainForm& form = program.Form();
        QCOMPARE(form.palette().color(QPalette::WindowText), Rgb(0x01, 0x02, 0x03));
        QCOMPARE(form.palette().color(QPalette::Window), Rgb(0x0a, 0x0b, 0x0c));
        QCOMPARE(ListBox1(form)->palette().color(QPalette::Text), Rgb(0x11, 0x22, 0x33));
        QCOMPARE(ListBox1(form)->palette().color(QPalette::Base), Rgb(0xaa, 0xbb, 0xcc));
        QCOMPARE(Memo1(form)->TextColour(), Rgb(0x30, 0x20, 0x10));
        QCOMPARE(Memo1(form)->BackgroundColour(), Rgb(0xd0, 0xe0, 0xf0));
        QCOMPARE(Edit1(form)->palette().color(QPalette::Text), Rgb(0x66, 0x55, 0x44));
        QCOMPARE(Edit1(form)->palette().color(QPalette::Base), Rgb(0xff, 0xee, 0xdd));
        // The buttons take the dialog text colour but keep the application palette's button face.
        for (QPushButton* button : {Button1(form), Button2(form)}) {
            QCOMPARE(button->palette().color(QPalette::ButtonText), Rgb(0x01, 0x02, 0x03));
            QCOMPARE(button->palette().color(QPalette::Button),
                     QApplication::palette().color(QPalette::Button));
        }

        // What is drawn, not only what is set: the window and the pane's empty part.
        Memo1(form)->ClearLines();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage window = form.grab().toImage();
        // Point (160, 5) lies above the controls, which start at y 10, and between the list,
        // ending at x 150, and the pane, starting at 165, so only the window background is drawn
        // there.
        QCOMPARE(window.pixelColor(160, 5), Rgb(0x0a, 0x0b, 0x0c));
        const QImage pane = Memo1(form)->viewport()->grab().toImage();
        QCOMPARE(pane.pixelColor(pane.width() / 2, pane.height() / 2), Rgb(0xd0, 0xe0, 0xf0));
    }

    // All four combinations of the two switches are tried.
    void stayOnTopAndScrollBarFollowTheSettings_data() {
        QTest::addColumn<int>("onTop");
        QTest::addColumn<int>("scrollBar");
        QTest::newRow("ordinary window, no bar") << 0 << 0;
        QTest::newRow("on top") << 1 << 0;
        QTest::newRow("scroll bar") << 0 << 1;
        QTest::newRow("both") << 1 << 1;
    }

    void stayOnTopAndScrollBarFollowTheSettings() {
        QFETCH(int, onTop);
        QFETCH(int, scrollBar);
        ProgramFixture program("[Settings]\nOnTop=" + std::to_string(onTop) +
                               "\nShowScrollBar=" + std::to_string(scrollBar) + "\n");
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(bool(form.windowFlags() & Qt::WindowStaysOnTopHint), onTop != 0);
        // Both the pane's own flag and the bar actually shown are checked; a horizontal bar never
        // appears in any case.
        QCOMPARE(Memo1(form)->ScrollBarShown(), scrollBar != 0);
        QCOMPARE(Memo1(form)->verticalScrollBar()->isVisible(), scrollBar != 0);
        QVERIFY(!Memo1(form)->horizontalScrollBar()->isVisible());
    }

    // The caption is a fixed prefix followed by the current name and the status word in
    // parentheses.
    void captionShowsNameAndStatus() {
        // 0x81 is u-umlaut in the OEM page; the caption shows it converted.
        ProgramFixture program("[Main]\nUserName=M\x81ra\nUserName2=Olek\n");
        TMainForm& form = program.Form();
        const QString prefix = QStringLiteral("Vostel v1.6. User: ");
        QCOMPARE(form.windowTitle(), prefix + QStringLiteral("M\u00fcra (Online)"));
        const struct {
            QAction* item;
            int status;
            const char* word;
        } rows[] = {
            {StatusAway(form), 1, "Away"},     {StatusDND(form), 2, "DND"},
            {StatusOnline(form), 0, "Online"}, {Status2DND(form), 2, "DND"},
            {Status2Away(form), 1, "Away"},    {Status2Online(form), 0, "Online"},
        };
        // Each item stores its status value, 0, 1 or 2, as an int16_t, and the caption changes at
        // once; the Status2 items set the same values as the first menu's.
        for (const auto& row : rows) {
            row.item->trigger();
            QCOMPARE(State.Status.load(), int16_t(row.status));
            QCOMPARE(form.windowTitle(),
                     prefix + QStringLiteral("M\u00fcra (%1)").arg(QLatin1String(row.word)));
        }
        // The status is set to Away first so that both name changes below must keep it in the
        // caption.
        form.StatusAwayClick();
        // The name items get their texts when the menu pops up, so the popup is run before they
        // are triggered.
        form.PopupMenu1Popup();
        ChangeUsername2(form)->trigger();
        // CurrentName then holds the second name's text, and the caption follows it.
        QCOMPARE(State.CurrentName.load(), State.UserName2.c_str());
        QCOMPARE(form.windowTitle(), prefix + QStringLiteral("Olek (Away)"));
        ChangeUsername1(form)->trigger();
        QCOMPARE(State.CurrentName.load(), State.UserName.c_str());
        QCOMPARE(form.windowTitle(), prefix + QStringLiteral("M\u00fcra (Away)"));
    }

    // A status saved in the settings is in the caption as soon as the form is built, before any
    // show or menu action.
    void statusFromTheSettingsShowsAtOnce() {
        ProgramFixture program("[Main]\nUserName=Mira\n[Settings]\nStatus=2\n");
        QCOMPARE(program.Form().windowTitle(), QStringLiteral("Vostel v1.6. User: Mira (DND)"));
    }

    void contextMenusHoldTheirItemsInOrder() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        // The entries shown as "-" line up with N3 and N2 in the object names checked below.
        QCOMPARE(Captions(PopupMenu1(form)),
                 QStringList({"&Refresh Userlist", "&Clear Messages", "&Status", "Change &username",
                              "-", "&Info...", "-", "&About..."}));
        QCOMPARE(Captions(Status1(form)),
                 QStringList({"&Online", "&Away", "&DND (Do not Disturb)"}));
        // Both name items have empty captions until the menu is opened.
        QCOMPARE(Captions(ChangeUsername(form)), QStringList({"", ""}));
        QCOMPARE(Captions(TrayPopupMenu1(form)),
                 QStringList({"&Restore", "&Status", "-", "&Exit"}));
        QCOMPARE(Captions(Status2(form)),
                 QStringList({"&Online", "&Away", "&DND (Do not Disturb)"}));
        QStringList names;
        for (const QAction* item : PopupMenu1(form)->actions()) names << item->objectName();
        QCOMPARE(names, QStringList({"RefreshUserlist1", "ClearMessages1", "Status1",
                                     "ChangeUsername", "N3", "Info1", "N2", "About1"}));
        // No item in any of the five menus is checkable or has a shortcut; access keys come only
        // from the & in the captions.
        for (QMenu* menu : {PopupMenu1(form), Status1(form), ChangeUsername(form),
                            TrayPopupMenu1(form), Status2(form)}) {
            for (const QAction* item : menu->actions()) {
                QVERIFY(!item->isCheckable());
                QVERIFY(item->shortcut().isEmpty());
            }
        }
    }

    // With no second name the submenu stays disabled, and three openings in a row must not enable
    // it or fill in the first name.
    void nameSubmenuNeedsASecondName() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        QVERIFY(!ChangeUsername(form)->menuAction()->isEnabled());
        for (int opening = 0; opening < 3; ++opening) {
            form.PopupMenu1Popup();
            QVERIFY(!ChangeUsername(form)->menuAction()->isEnabled());
            QCOMPARE(ChangeUsername1(form)->text(), QString());
        }

        // Setting UserName2 directly in State is enough, because the next popup reads it.
        State.UserName2 = "\x8eke";  // A-umlaut in the OEM page
        form.PopupMenu1Popup();
        QVERIFY(ChangeUsername(form)->menuAction()->isEnabled());
        QCOMPARE(ChangeUsername1(form)->text(), QStringLiteral("Mira"));
        QCOMPARE(ChangeUsername2(form)->text(), QStringLiteral("\u00c4ke"));

        // A name of the full 15 characters shows whole, also where each character
        // takes three bytes of window text (light shade, 0xb0 in the OEM page).
        State.UserName2 = std::string(15, '\xb0');
        form.PopupMenu1Popup();
        QCOMPARE(ChangeUsername2(form)->text(), QString(15, QChar(0x2591)));
    }

    // Each row gives the focused control, the key with its modifiers, and how often Send&All and
    // &SendTo must be clicked. Alt+S and Ctrl+Enter click &SendTo, and Alt+A and plain Enter click
    // Send&All, except Enter on &SendTo itself. Extra Ctrl or Shift with Alt don't change the
    // result. Shift+Enter, Alt+Enter on a button, a plain S and Ctrl+S send nothing.
    void sendKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("toAll");
        QTest::addColumn<int>("toSelected");
        const int alt = Qt::AltModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("Alt+S") << "Edit1" << int(Qt::Key_S) << alt << 0 << 1;
        QTest::newRow("Ctrl+Alt+S") << "Edit1" << int(Qt::Key_S) << (ctrl | alt) << 0 << 1;
        QTest::newRow("Shift+Alt+S") << "Edit1" << int(Qt::Key_S) << (shift | alt) << 0 << 1;
        QTest::newRow("Alt+S in the list") << "ListBox1" << int(Qt::Key_S) << alt << 0 << 1;
        QTest::newRow("Alt+S on a button") << "Button1" << int(Qt::Key_S) << alt << 0 << 1;
        QTest::newRow("Ctrl+Enter") << "Edit1" << int(Qt::Key_Return) << ctrl << 0 << 1;
        QTest::newRow("Shift+Ctrl+Enter")
            << "Edit1" << int(Qt::Key_Return) << (shift | ctrl) << 0 << 1;
        QTest::newRow("Ctrl+keypad Enter")
            << "Edit1" << int(Qt::Key_Enter) << (ctrl | keypad) << 0 << 1;
        QTest::newRow("Ctrl+Enter on Send&All")
            << "Button1" << int(Qt::Key_Return) << ctrl << 0 << 1;
        QTest::newRow("Alt+A") << "Edit1" << int(Qt::Key_A) << alt << 1 << 0;
        QTest::newRow("Ctrl+Alt+A") << "Edit1" << int(Qt::Key_A) << (ctrl | alt) << 1 << 0;
        QTest::newRow("Alt+A in the pane") << "Memo1" << int(Qt::Key_A) << alt << 1 << 0;
        QTest::newRow("Enter") << "Edit1" << int(Qt::Key_Return) << 0 << 1 << 0;
        QTest::newRow("keypad Enter") << "Edit1" << int(Qt::Key_Enter) << keypad << 1 << 0;
        QTest::newRow("Enter in the list") << "ListBox1" << int(Qt::Key_Return) << 0 << 1 << 0;
        QTest::newRow("Enter in the pane") << "Memo1" << int(Qt::Key_Return) << 0 << 1 << 0;
        QTest::newRow("Enter on &SendTo") << "Button2" << int(Qt::Key_Return) << 0 << 0 << 1;
        QTest::newRow("Enter on Send&All") << "Button1" << int(Qt::Key_Return) << 0 << 1 << 0;
        QTest::newRow("Shift+Enter") << "Edit1" << int(Qt::Key_Return) << shift << 0 << 0;
        QTest::newRow("Alt+Enter on a button") << "Button2" << int(Qt::Key_Return) << alt << 0 << 0;
        QTest::newRow("S alone") << "Edit1" << int(Qt::Key_S) << 0 << 0 << 0;
        QTest::newRow("Ctrl+S") << "Edit1" << int(Qt::Key_S) << ctrl << 0 << 0;
    }

    void sendKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, toAll);
        QFETCH(int, toSelected);
        ProgramFixture program;
        TMainForm& form = program.Form();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The row names the control by its object name.
        auto* target = form.findChild<QWidget*>(focus);
        QVERIFY(target != nullptr);
        target->setFocus();
        // Focus changes through events, so the comparison is retried until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), target);

        // Every send goes in through a button's click.
        QSignalSpy all(Button1(form), &QPushButton::clicked);
        QSignalSpy selected(Button2(form), &QPushButton::clicked);
        QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        // An access key presses its button only after a short animation; wait it out.
        QTest::qWait(250);
        QCOMPARE(int(all.count()), toAll);
        QCOMPARE(int(selected.count()), toSelected);
    }

    // InsertTime=0 keeps the time out of the lines so they can be compared exactly.
    void typedTextIsSentOnceWithoutClearingTheInput() {
        // With ClearInput off a second run of the send command would find the line
        // still there; one key press must send it once.
        ProgramFixture program("[Settings]\nClearInput=0\nInsertTime=0\n[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        QVERIFY(ActiveWindowWithOnePeer(form));
        Edit1(form)->setFocus();
        Edit1(form)->setText(QStringLiteral("hello"));
        const int before = Memo1(form)->LineCount();
        // Alt+A and then plain Enter are each pressed once; both send to all, so each must add
        // exactly one line.
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::NoModifier)}) {
            const Qt::Key key = modifiers == Qt::AltModifier ? Qt::Key_A : Qt::Key_Return;
            QTest::keyClick(Edit1(form), key, modifiers);
        }
        QCOMPARE(Memo1(form)->LineCount(), before + 2);
        QCOMPARE(Memo1(form)->Line(0), QStringLiteral("(Mira): hello"));
        QCOMPARE(Memo1(form)->Line(1), QStringLiteral("(Mira): hello"));
        QCOMPARE(Edit1(form)->text(), QStringLiteral("hello"));
    }

    // With the default settings Enter sends and empties the input line, and Up must then bring
    // back the text sent last.
    void inputLineStillGetsItsKeysBehindTheWindow() {
        // The window sees the keys first; Up then still reaches the input line's
        // own handler and recalls the line sent last.
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        QVERIFY(ActiveWindowWithOnePeer(form));
        Edit1(form)->setFocus();
        QTest::keyClicks(Edit1(form), QStringLiteral("first"));
        QTest::keyClick(Edit1(form), Qt::Key_Return);
        QCOMPARE(Edit1(form)->text(), QString());
        QTest::keyClick(Edit1(form), Qt::Key_Up);
        QCOMPARE(Edit1(form)->text(), QStringLiteral("first"));
    }

    // Each row gives the text and caret before the paste, the clipboard text, and the text and
    // caret expected after it. In "into the middle", "X\rY" is cut to "X" and inserted at 1 in
    // "ab", giving "aXb" with the caret at 2. When the break comes first nothing is inserted and
    // the caret stays where it was.
    void pastedLinesKeepTheFirstLineOnly_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("one line") << "say: " << 5 << "hello"
                                  << "say: hello" << 10;
        QTest::newRow("line feeds") << "say: " << 5 << "hello\nworld\n"
                                    << "say: hello" << 10;
        QTest::newRow("carriage return and line feed") << "say: " << 5 << "hello\r\nworld"
                                                       << "say: hello" << 10;
        QTest::newRow("into the middle") << "ab" << 1 << "X\rY"
                                         << "aXb" << 2;
        QTest::newRow("a break first") << "ab" << 2 << "\nlost"
                                       << "ab" << 2;
    }

    void pastedLinesKeepTheFirstLineOnly() {
        // A message never goes out with a line break, and the log never gets a
        // carriage return, whatever is pasted into the input line.
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QFETCH(int, caretAfter);
        ProgramFixture program;
        TMainForm& form = program.Form();
        Edit1(form)->setText(before);
        Edit1(form)->setCursorPosition(caret);
        // The paste goes through the clipboard and paste(), the same route as the user's paste.
        QApplication::clipboard()->setText(pasted);
        Edit1(form)->paste();
        QCOMPARE(Edit1(form)->text(), after);
        QCOMPARE(Edit1(form)->cursorPosition(), caretAfter);
    }

    // Esc minimises only when EscMinimizeKey is on, and Shift or Ctrl held with it don't stop it.
    void escMinimisesOnlyWhenAllowed_data() {
        QTest::addColumn<int>("escMinimizeKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("off") << 0 << 0 << false;
        QTest::newRow("on") << 1 << 0 << true;
        QTest::newRow("on, with Shift+Ctrl")
            << 1 << int(Qt::ShiftModifier | Qt::ControlModifier) << true;
    }

    void escMinimisesOnlyWhenAllowed() {
        QFETCH(int, escMinimizeKey);
        QFETCH(int, modifiers);
        QFETCH(bool, minimised);
        ProgramFixture program("[Settings]\nEscMinimizeKey=" + std::to_string(escMinimizeKey) +
                               "\n");
        TMainForm& form = program.Form();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(Edit1(form), Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        // The minimise is handled through events, so they are processed before the window state is
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(form.isMinimized(), minimised);
    }

    // Times are matched with \d because the clock is not fixed: InsertTime 0 adds none, 1 adds
    // hh:mm and 2 adds hh:mm:ss. An addressee adds a second pair of parentheses, "*" included, and
    // an empty name and text still give "(): ".
    void showLineFormatsAndConverts_data() {
        QTest::addColumn<int>("insertTime");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("addressee");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("no time") << 0 << QByteArray("Mira") << QByteArray() << QByteArray("hello")
                                 << R"(\(Mira\): hello)";
        QTest::newRow("hours and minutes") << 1 << QByteArray("Mira") << QByteArray()
                                           << QByteArray("hello") << R"(\d\d:\d\d \(Mira\): hello)";
        QTest::newRow("with seconds") << 2 << QByteArray("Mira") << QByteArray()
                                      << QByteArray("hello") << R"(\d\d:\d\d:\d\d \(Mira\): hello)";
        QTest::newRow("addressee") << 1 << QByteArray("Mira") << QByteArray("Olek")
                                   << QByteArray("hello") << R"(\d\d:\d\d \(Mira\)\(Olek\): hello)";
        QTest::newRow("several recipients") << 0 << QByteArray("Olek") << QByteArray("*")
                                            << QByteArray("hi all") << R"(\(Olek\)\(\*\): hi all)";
        // The bytes are read under page 437 from init; the pattern holds the characters they must
        // become.
        QTest::newRow("OEM names and text")
            << 0 << QByteArray("\x8e\x99") << QByteArray("\x9a") << QByteArray("\x82t\xe9")
            << QString::fromUtf8("\\(ÄÖ\\)\\(Ü\\): ét\u0398");
        QTest::newRow("empty name and text")
            << 0 << QByteArray() << QByteArray() << QByteArray() << R"(\(\): )";
    }

    void showLineFormatsAndConverts() {
        QFETCH(int, insertTime);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, addressee);
        QFETCH(QByteArray, text);
        QFETCH(QString, pattern);
        ProgramFixture program;
        TMainForm& form = program.Form();
        // InsertTime is set in State after the form is built; ShowLine reads it when it is called.
        State.InsertTime = static_cast<int16_t>(insertTime);
        form.ShowLine(name.toStdString(), text.toStdString(), addressee.toStdString());
        const QString line = Memo1(form)->Line(0);
        QVERIFY2(
            QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(line).hasMatch(),
            qPrintable(line));
        // Newest on top, the banner below.
        QCOMPARE(Memo1(form)->Line(1).toStdString(), LoadResText(71));
    }

    // Two runs of the program with the same settings append to one log file. Each run writes its
    // own header, and every line sits under the header of its run, oldest first. The bytes must
    // reach the file exactly as they arrived under page 866, without conversion.
    void logOfTwoRunsHoldsBothHeadersAndLinesOldestFirst() {
        SetOemCodePage(866);
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath(QStringLiteral("vostel.log"));
        const std::string ini =
            "[Main]\nUserName=Mira\n[Settings]\nInsertTime=1\nEnableLog=1\nLogFile=" +
            logPath.toStdString() + "\n";
        const char* runs[2][2] = {
            {"SendUserMsg\nOlek\nfirst", "SendUserMsg\n\x8e\xab\xa5\xa3\nsecond"},
            {"SendUserToMsg\nOlek\n\x8f\xe0\xa8\xa2\xa5\xe2", "SendUserMsg\nOlek\nlast"}};
        for (const auto& run : runs) {
            ProgramFixture program(ini);
            TMainForm& form = program.Form();
            for (const char* datagram : run) {
                // The first 13 characters, "SendUserToMsg", mark a message to one user; everything
                // else goes in as a message to all.
                const int kind =
                    std::strncmp(datagram, "SendUserToMsg", 13) == 0 ? UM_USER_TO_MSG : UM_USER_MSG;
                // Each datagram holds the command, the sender and the text, one per line.
                form.HandleAppMessage(Incoming(kind, datagram).get());
            }
            // The banner is in the pane but not in the log.
            QCOMPARE(Memo1(form)->Line(Memo1(form)->LineCount() - 1).toStdString(),
                     LoadResText(71));
            form.show();
            // close must succeed, so the run is finished before the second fixture opens the same
            // file.
            QVERIFY(form.close());
        }
        const QByteArray bytes = ReadAll(logPath);
        // The header matches a date as dd/dd/yyyy and a time as hh:mm:ss, with an empty line
        // before it.
        const QByteArray header = R"(\nVostel log started \d\d/\d\d/\d{4} at \d\d:\d\d:\d\d\n)";
        const QByteArray time = R"(\d\d:\d\d )";
        // For the message to one user, the log shows the own name, Mira, as the addressee.
        const QByteArray pattern = header + time + R"(\(Olek\): first\n)" + time +
                                   "\\(\x8e\xab\xa5\xa3\\): second\n" + header + time +
                                   "\\(Olek\\)\\(Mira\\): \x8f\xe0\xa8\xa2\xa5\xe2\n" + time +
                                   R"(\(Olek\): last\n)";
        QVERIFY2(
            QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)))
                .match(QString::fromLatin1(bytes))
                .hasMatch(),
            bytes.constData());
        QVERIFY(!bytes.contains('\r'));
    }

    // A second handle opened for appending holds the file, so the form's own open fails. The
    // failure is reported in the pane, logging is turned off, and the off setting is saved when
    // the window closes.
    void logHeldByAnotherWriterIsReportedAndLoggingSavedOff() {
        QTemporaryDir logDir;
        const std::string logPath = logDir.filePath(QStringLiteral("vostel.log")).toStdString();
        const int other = OpenLogForAppend(logPath);
        // A handle of 0 or less means the setup open failed.
        QVERIFY(other > 0);
        WriteLogBytes(other, "kept\n");
        {
            ProgramFixture program("[Settings]\nInsertTime=0\nEnableLog=1\nLogFile=" + logPath +
                                   "\n");
            TMainForm& form = program.Form();
            QCOMPARE(Memo1(form)->Line(0),
                     QStringLiteral("(Vostel): Could not open Log file, error 32"));
            QCOMPARE(Memo1(form)->Line(1).toStdString(), LoadResText(71));
            QCOMPARE(State.EnableLog, 0);
            // With logging off this line must not reach the file.
            form.ShowLine("Mira", "not logged", "");
            form.show();
            QVERIFY(form.close());
            // The settings file is read after close, because the change is written then.
            const QByteArray ini = ReadAll(QString::fromStdString(program.IniPath()));
            QVERIFY2(ini.contains("EnableLog=0"), ini.constData());
        }
        CloseLogHandle(other);
        QCOMPARE(ReadAll(QString::fromStdString(logPath)), QByteArray("kept\n"));
    }

    // Clearing removes every line, the banner included, and the banner doesn't come back with the
    // next line; the log keeps what it had and gains only the new line.
    void clearMessagesRemovesTheBannerToo() {
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath(QStringLiteral("vostel.log"));
        ProgramFixture program(
            "[Settings]\nInsertTime=0\nEnableLog=1\nLogFile=" + logPath.toStdString() + "\n");
        TMainForm& form = program.Form();
        form.ShowLine("Mira", "one", "");
        form.ShowLine("Mira", "two", "");
        // Three lines: the two shown plus the banner.
        QCOMPARE(Memo1(form)->LineCount(), 3);
        // The log is read before clearing, so the check below proves that clearing left it
        // untouched.
        const QByteArray logged = ReadAll(logPath);
        ClearMessages1(form)->trigger();
        QCOMPARE(Memo1(form)->LineCount(), 0);
        form.ShowLine("Olek", "after", "");
        QCOMPARE(PaneLines(*Memo1(form)), QStringList({"(Olek): after"}));
        QCOMPARE(ReadAll(logPath), logged + "(Olek): after\n");
    }
};

// QTEST_MAIN provides main with a QApplication; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
