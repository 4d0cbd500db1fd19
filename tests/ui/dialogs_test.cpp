// The About box and the "Full User Info" dialog: layout, texts, placement, the
// ways to close them, and the user list with its numbering taken as a snapshot.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/ProgramState.h"
#include "platform/OemCodePage.h"
#include "support/ProgramFixture.h"
#include "ui/AboutDialog.h"
#include "ui/InfoDialog.h"
#include "ui/MainForm.h"

namespace {

// Runs `inside` while the modal dialog of `open` is on show, then `close` on it;
// the dialog has to be gone when `open` returns.
void WhileModal(const std::function<void()>& open, const std::function<void()>& inside) {
    bool ran = false;
    // The zero-delay timer is queued before open() is called and fires only once an event loop
    // runs, which is the modal loop open() enters. The dialog is therefore already showing when
    // inside() runs.
    QTimer::singleShot(0, [&] {
        // If the wait or any check in inside() fails, the QtTest macro returns from the lambda
        // before ran is set. The QVERIFY after open() then reports the test as failed.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        inside();
        ran = true;
    });
    open();
    QVERIFY(ran);
}

// Adds a user at the roster index, keeping the online count as the roster does.
void AddUser(int index, const std::string& name, const std::string& address, int16_t status,
             const std::string& system, const std::string& info) {
    auto entry = std::make_unique<UserEntry>();
    entry->Name = name;
    entry->Address = address;
    entry->Status = status;
    entry->System = system;
    entry->Info = info;
    State.UserList->InsertAt(index, std::move(entry));
    // Only status 0 counts as online, so callers put online users at the front and place every
    // other status at OnlineCount + 1, just after the online group.
    if (status == 0) ++State.OnlineCount;
}

// The roster of two online users and one Away user, in roster order.
void FillRoster() {
    AddUser(1, "Anna", "198.18.0.2", 0, "Unknow v6.1 build 0 (Linux 6.1.0)", "Room 12");
    AddUser(2, "Boris", "198.18.0.3", 0, "Unknow v6.1 build 0 (Linux 6.1.0)", "");
    // Anna and Boris have raised OnlineCount by two, so Carl goes in right after them and ends up
    // last in roster order.
    AddUser(State.OnlineCount + 1, "Carl", "198.18.0.4", 1, "Windows 98", "Back at 3");
}

QString MemoText() {
    // Reads the memo of the dialog that is currently open. It is called only inside WhileModal
    // callbacks, while InfoDlg is set.
    return InfoDlg->InfoMemo->toPlainText();
}

}  // namespace

// Each test slot builds its own ProgramFixture, so every dialog opens against a fresh program
// state and the global dialog pointers are checked to be cleared when their dialog ends.
class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // Every test runs with code page 437, which the converted-letters row of infoLines depends on.
    void init() { SetOemCodePage(437); }
    // Sets the code page back to 0 after each test, so the setting does not carry into the next
    // one.
    void cleanup() { SetOemCodePage(0); }

    void aboutShowsItsTexts() {
        ProgramFixture program;
        WhileModal([&] { program.Form().About1Click(); },
                   [] {
                       QVERIFY(AboutDlg != nullptr);
                       QCOMPARE(QApplication::activeModalWidget(), AboutDlg);
                       QCOMPARE(AboutDlg->windowTitle(), QStringLiteral("About"));
                       QCOMPARE(AboutDlg->StaticText1->text(), QStringLiteral("Vostel v1.6"));
                       QCOMPARE(AboutDlg->StaticText2->text(),
                                QStringLiteral("32-bit Multithreaded Chat for Windows"));
                       QCOMPARE(AboutDlg->StaticText3->text(),
                                QStringLiteral("Thank you for selecting Vostel !"));
                       QVERIFY(!AboutDlg->StaticText4->text().isEmpty());
                       QVERIFY(!AboutDlg->StaticText5->text().isEmpty());
                       QCOMPARE(AboutDlg->OKBtn->text(), QStringLiteral("OK"));
                       QVERIFY(AboutDlg->OKBtn->isDefault());
                       QVERIFY(AboutDlg->StaticText1->font().bold());
                       QCOMPARE(AboutDlg->StaticText3->palette().color(QPalette::WindowText),
                                QColor(0, 0, 128));
                       // The About box is parented to the main form even though it is centred on
                       // the screen rather than over the window.
                       QCOMPARE(AboutDlg->parentWidget(), MainFormWindow());
                       // Laid out at 120 pixels per inch, scaled to the screen.
                       const double scale =
                           QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 120.0;
                       // At 96 logical dpi the scale is 0.8, so the expected size is qRound(311.2)
                       // by qRound(160.8), which is 311 by 161.
                       QCOMPARE(AboutDlg->size(), QSize(qRound(389 * scale), qRound(201 * scale)));
                       // Equal minimum and maximum sizes mean the box cannot be resized.
                       QCOMPARE(AboutDlg->minimumSize(), AboutDlg->maximumSize());
                       QCOMPARE(AboutDlg->OKBtn->geometry(),
                                QRect(qRound(151 * scale), qRound(106 * scale), qRound(93 * scale),
                                      qRound(30 * scale)));
                       AboutDlg->accept();
                   });
        QVERIFY(AboutDlg == nullptr);
    }

    // The four rows cover the Return key, the Escape key, a click on the OK button, and a close
    // request sent to the window.
    void aboutClosesEveryWay_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << QStringLiteral("enter");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("OK") << QStringLiteral("click");
        QTest::newRow("close command") << QStringLiteral("close");
    }

    void aboutClosesEveryWay() {
        QFETCH(QString, how);
        ProgramFixture program;
        WhileModal([&] { program.Form().About1Click(); },
                   [&] {
                       // The pointer is copied up front because AboutDlg is expected to become
                       // null once the dialog closes.
                       TAboutDlg* dialog = AboutDlg;
                       if (how == QLatin1String("enter")) {
                           QTest::keyClick(dialog, Qt::Key_Return);
                       } else if (how == QLatin1String("esc")) {
                           QTest::keyClick(dialog, Qt::Key_Escape);
                       } else if (how == QLatin1String("click")) {
                           QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                       } else {
                           dialog->close();
                       }
                       // Anything else would leave the dialog open and the test hanging;
                       // a last resort closes it and fails.
                       QTimer::singleShot(2000, [] {
                           if (AboutDlg != nullptr) {
                               AboutDlg->reject();
                               QFAIL("the About box stayed open");
                           }
                       });
                   });
        QVERIFY(AboutDlg == nullptr);
    }

    void aboutOpensAtTheScreensCentreWhereverTheWindowIs_data() {
        QTest::addColumn<QPoint>("windowAt");
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("off to the right") << QPoint(700, 500);
        QTest::newRow("centre") << QPoint(200, 150);
    }

    void aboutOpensAtTheScreensCentreWhereverTheWindowIs() {
        QFETCH(QPoint, windowAt);
        ProgramFixture program;
        TMainForm& form = program.Form();
        form.move(windowAt);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Built for a second time: nothing is carried over from the first.
        for (int round = 0; round < 2; ++round) {
            WhileModal([&] { form.About1Click(); },
                       [&] {
                           const QRect screen = QGuiApplication::primaryScreen()->geometry();
                           const QRect outer = AboutDlg->frameGeometry();
                           // std::max clamps the position at 0 when the box is larger than the
                           // screen. On a 1920-pixel-wide screen, a 389-pixel frame gives (1920 -
                           // 389) / 2 = 765.
                           QCOMPARE(outer.x(), std::max(0, (screen.width() - outer.width()) / 2));
                           QCOMPARE(outer.y(), std::max(0, (screen.height() - outer.height()) / 2));
                           // In the second round this check fails if the dialog or its text
                           // survived from the first round, because the first round wrote "moved"
                           // into the label.
                           QCOMPARE(AboutDlg->StaticText4->text().contains("moved"), false);
                           AboutDlg->StaticText4->setText(QStringLiteral("moved"));
                           // Moving the box to 5,5 means a reused window or position would fail
                           // the centring checks in the next round.
                           AboutDlg->move(5, 5);
                           AboutDlg->accept();
                       });
        }
    }

    void infoListsTheRosterNumberedWithoutSeparators() {
        ProgramFixture program;
        FillRoster();
        WhileModal(
            [&] { program.Form().Info1Click(); },
            [] {
                QVERIFY(InfoDlg != nullptr);
                QCOMPARE(InfoDlg->windowTitle(), QStringLiteral("Full User Info"));
                // Status 0 reads "Online" and status 1 reads "Away". An empty information field
                // still gives "()". Lines are joined by "\n" with no trailing newline.
                QCOMPARE(
                    MemoText(),
                    QStringLiteral(
                        "1. Anna (198.18.0.2) Online. Unknow v6.1 build 0 (Linux 6.1.0) (Room 12)\n"
                        "2. Boris (198.18.0.3) Online. Unknow v6.1 build 0 (Linux 6.1.0) ()\n"
                        "3. Carl (198.18.0.4) Away. Windows 98 (Back at 3)"));
                InfoDlg->close();
            });
        QVERIFY(InfoDlg == nullptr);
    }

    void infoLines_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("line");
        // Status 2 is written as "DND".
        QTest::newRow("empty information ends in ()")
            << QByteArray("Dora") << 2 << QByteArray("Linux") << QByteArray()
            << "1. Dora (10.0.0.9) DND. Linux ()";
        // Name and information come in the OEM code page (437 here) and are shown
        // converted; the system description is shown as it came.
        QTest::newRow("OEM letters converted")
            << QByteArray("J\x94rg") << 0 << QByteArray("Syst\xc3\xa8me")
            << QByteArray("\x8e\x99\x9a")
            << QString::fromUtf8("1. Jörg (10.0.0.9) Online. Système (ÄÖÜ)");
        // A status with no word of its own is printed as "Status" followed by its number.
        QTest::newRow("a status no word covers")
            << QByteArray("Eve") << 7 << QByteArray("X") << QByteArray("i")
            << "1. Eve (10.0.0.9) Status 7. X (i)";
    }

    void infoLines() {
        QFETCH(QByteArray, name);
        QFETCH(int, status);
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, info);
        QFETCH(QString, line);
        ProgramFixture program;
        // The insertion index follows the same grouping as FillRoster: online users go first, and
        // every other status goes after the online group.
        AddUser(status == 0 ? 1 : State.OnlineCount + 1, name.toStdString(), "10.0.0.9",
                static_cast<int16_t>(status), system.toStdString(), info.toStdString());
        // UserInfoLines builds the memo's lines without opening the dialog, so each row checks
        // exactly one line.
        QCOMPARE(UserInfoLines(), QStringList{line});
    }

    void aPeersSeparatorStatusIsNotNumbered() {
        ProgramFixture program;
        FillRoster();
        // A peer that announces status -1 sits in the second group as a separator.
        AddUser(State.OnlineCount + 1, "Odd", "198.18.0.9", -1, "", "");
        AddUser(State.OnlineCount + 1, "Dora", "198.18.0.5", 2, "Linux", "");
        const QStringList lines = UserInfoLines();
        // Leaving out Odd's -1 entry leaves four lines. The numbering skips it without a gap,
        // which is why Dora is 3 and Carl is 4.
        QCOMPARE(lines.size(), 4);
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].startsWith(QString::number(i + 1) + QStringLiteral(". ")),
                     qPrintable(lines[i]));
        }
        QVERIFY(lines[2].startsWith(QStringLiteral("3. Dora ")));
        QVERIFY(lines[3].startsWith(QStringLiteral("4. Carl ")));
    }

    void aVeryLongInformationIsCutToTheConversionBuffer() {
        ProgramFixture program;
        AddUser(1, "Anna", "198.18.0.2", 0, "Linux", std::string(3000, 'i'));
        const QStringList lines = UserInfoLines();
        QCOMPARE(lines.size(), 1);
        // An information field of 3000 characters comes out as only 1023 of them inside the
        // brackets.
        QCOMPARE(lines[0], QStringLiteral("1. Anna (198.18.0.2) Online. Linux (") +
                               QString(1023, QLatin1Char('i')) + QStringLiteral(")"));
    }

    void emptyRosterGivesAnEmptyMemo() {
        ProgramFixture program;
        WhileModal([&] { program.Form().Info1Click(); },
                   [] {
                       // An empty roster gives an empty text, not a blank line.
                       QCOMPARE(MemoText(), QString());
                       InfoDlg->close();
                   });
    }

    void infoLayoutAndPlacement() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        form.move(100, 80);
        form.resize(600, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        AddUser(1, "Anna", "198.18.0.2", 0, "Linux", std::string(300, 'w'));
        WhileModal([&] { form.Info1Click(); },
                   [&] {
                       // Unlike the About box, this size is fixed in pixels and not scaled by the
                       // screen's dpi.
                       QCOMPARE(InfoDlg->size(), QSize(428, 187));
                       QCOMPARE(InfoDlg->minimumSize(), InfoDlg->maximumSize());
                       // The memo fills the whole dialog, starting at its top-left corner.
                       QCOMPARE(InfoDlg->InfoMemo->geometry(), QRect(0, 0, 428, 187));
                       QVERIFY(InfoDlg->InfoMemo->isReadOnly());
                       QCOMPARE(InfoDlg->font().pixelSize(), 13);
                       // Centred over the window, halves cut toward zero.
                       const QRect owner = form.frameGeometry();
                       const QRect outer = InfoDlg->frameGeometry();
                       // With a 600-pixel owner frame at x = 100 and a 428-pixel dialog frame, the
                       // expected x is 100 + 172 / 2 = 186. If the dialog were wider, a negative
                       // half would also be cut toward zero.
                       QCOMPARE(outer.x(), owner.x() + (owner.width() - outer.width()) / 2);
                       QCOMPARE(outer.y(), owner.y() + (owner.height() - outer.height()) / 2);
                       // The long line is not wrapped; the horizontal bar reaches its end.
                       QCOMPARE(InfoDlg->InfoMemo->lineWrapMode(), QPlainTextEdit::NoWrap);
                       // The 300-character information makes one long line. Since wrapping is off,
                       // the document still counts one line.
                       QCOMPARE(InfoDlg->InfoMemo->document()->lineCount(), 1);
                       QScrollBar* bar = InfoDlg->InfoMemo->horizontalScrollBar();
                       QVERIFY(bar->isVisible());
                       // The vertical bar is expected to show even though there is only one line
                       // of text.
                       QVERIFY(InfoDlg->InfoMemo->verticalScrollBar()->isVisible());
                       QVERIFY(bar->maximum() > 0);
                       // Setting the bar to its maximum and reading it back confirms the end of
                       // the long line can be scrolled into view.
                       bar->setValue(bar->maximum());
                       QCOMPARE(bar->value(), bar->maximum());
                       InfoDlg->close();
                   });
    }

    void infoIsASnapshot() {
        ProgramFixture program;
        FillRoster();
        WhileModal([&] { program.Form().Info1Click(); },
                   [] {
                       const QString before = MemoText();
                       // The roster changes while the dialog is open.
                       AddUser(1, "Zoe", "198.18.0.7", 0, "Linux", "");
                       // Removes the last entry of the roster, which in this roster is Carl, after
                       // Zoe has been inserted at the front.
                       State.UserList->RemoveAt(State.UserList->GetCount() - 1);
                       // Processing events gives the dialog every chance to react to the roster
                       // change before its text is compared.
                       QCoreApplication::processEvents();
                       QCOMPARE(MemoText(), before);
                       InfoDlg->close();
                   });
        // Opening the dialog again rebuilds the text from the current roster: Zoe first, Carl
        // gone, and three lines, which means two newlines.
        WhileModal(
            [&] { program.Form().Info1Click(); },
            [] {
                QVERIFY(MemoText().startsWith(QStringLiteral("1. Zoe (198.18.0.7) Online.")));
                QVERIFY(!MemoText().contains(QStringLiteral("Carl")));
                QCOMPARE(MemoText().count(QLatin1Char('\n')), 2);
                InfoDlg->close();
            });
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn, calling init before it
// and cleanup after it, once per data row for the data-driven tests.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
