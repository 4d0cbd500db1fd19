// The chat side of the main window: roster rows and hints, the refresh commands,
// sending through the real input line and buttons, and the input history keys.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include "app/ProgramState.h"
#include "support/FormControls.h"
#include "support/ProgramFixture.h"
#include "ui/AppEvents.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"

namespace {

// An identity reply as the receiver thread posts it.
void PostReply(const char* name, const char* address, int16_t status) {
    // Built as the receiver thread builds it and posted to the application, so it is handled only
    // once the event loop runs; the tests therefore wait for the roster with retried checks.
    auto entry = std::make_unique<UserEntry>();
    entry->Name = name;
    entry->Address = address;
    entry->System = "Linux";
    entry->Status = status;
    // Stamps the entry with the current refresh count, as a reply to the latest refresh.
    entry->LastSeen = State.RefreshCount.load();
    QCoreApplication::postEvent(QCoreApplication::instance(), new UserIdEvent(std::move(entry)));
}

// Every row's text in list order, separator rows included.
QStringList Rows(const TMainForm& form) {
    QStringList rows;
    for (int i = 0; i < ListBox1(form)->count(); ++i) rows << ListBox1(form)->item(i)->text();
    return rows;
}

// Sent straight to the viewport rather than through the window system, so the list has updated its
// hint when the call returns and the test can compare at once.
void MoveOver(QListWidget* list, const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
}

void Type(QWidget* widget, const QString& text) {
    QTest::keyClicks(widget, text);
}

// Loopback addresses reach this machine but no copy of the program listens on
// them at the test's port except the program itself, on every address.
const char* const kPeer = "127.0.0.2";

}  // namespace

class ChatTest : public QObject {
    Q_OBJECT

  private slots:
    // Four users and two separator rows make six rows; the latest reply goes to the top of its
    // group, so Cy is above Ana and Jürgen above Bo, and statuses 1 and 2 both land in the offline
    // group.
    void repliesFillTheRosterThroughTheHook() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        PostReply("Ana", "10.1.1.1", 0);
        PostReply("Bo", "10.1.1.2", 1);
        PostReply("Cy", "10.1.1.3", 0);
        PostReply("J\x81rgen", "10.1.1.4", 2);
        QTRY_COMPARE(ListBox1(form)->count(), 6);
        QCOMPARE(Rows(form), (QStringList{"--- Online ---", "Cy", "Ana", "--- Offline ---",
                                          "J\u00fcrgen", "Bo"}));
        QCOMPARE(State.OnlineCount, int16_t{3});
        QCOMPARE(Memo1(form)->Line(0), QStringLiteral("(J\u00fcrgen): has connected"));
        // Bo comes back online: top of the first group, announced again.
        PostReply("Bo", "10.1.1.2", 0);
        // Bo leaves the offline group and takes row 1, just under the online separator.
        QTRY_COMPARE(ListBox1(form)->item(1)->text(), QStringLiteral("Bo"));
        QCOMPARE(Memo1(form)->Line(0), QStringLiteral("(Bo): has connected"));
    }

    void hintFollowsThePointer() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        form.show();
        PostReply("Ana", "10.1.1.1", 0);
        QTRY_COMPARE(ListBox1(form)->count(), 3);
        QListWidget* list = ListBox1(form);
        // Away from any row the list keeps its general hint.
        QCOMPARE(list->toolTip(), QStringLiteral("List of users"));
        const char* const expected[] = {"0.0.0.0", "10.1.1.1", "0.0.0.0"};
        for (int row = 0; row < 3; ++row) {
            MoveOver(list, list->visualItemRect(list->item(row)).center());
            QCOMPARE(list->toolTip(), QString::fromLatin1(expected[row]));
        }
        // The hint is what the list shows when the pointer rests on a row.
        const QPoint onAna = list->visualItemRect(list->item(1)).center();
        MoveOver(list, onAna);
        QHelpEvent rest(QEvent::ToolTip, onAna, list->viewport()->mapToGlobal(onAna));
        QCoreApplication::sendEvent(list->viewport(), &rest);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("10.1.1.1"));
        // A point below the last row hits no item, so the general hint comes back.
        MoveOver(list, QPoint(5, list->visualItemRect(list->item(2)).bottom() + 5));
        QCOMPARE(list->toolTip(), QStringLiteral("List of users"));
    }

    void refreshFromTheMenuAndTheTimer() {
        // An interval of 0 leaves the timer stopped, so only the start-up refresh has run when the
        // test begins.
        ProgramFixture program("[Settings]\nIntervalBroadcast=0\n");
        TMainForm& form = program.Form();
        QVERIFY(!Timer1(form)->isActive());
        QCOMPARE(State.RefreshCount.load(), 1u);  // the start-up refresh
        RefreshUserlist1(form)->trigger();
        QCOMPARE(State.RefreshCount.load(), 2u);
        // The timer's handler is the same refresh.
        Timer1(form)->start(5);
        // Started by hand at 5 ms, the timer's timeouts run the refresh, so the count climbs past
        // the menu's one.
        QTRY_VERIFY(State.RefreshCount.load() >= 4u);
        Timer1(form)->stop();
    }

    void sendAllWithEnterThenRecallWithTheArrows() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        form.show();
        PostReply("Ana", kPeer, 0);
        QTRY_COMPARE(ListBox1(form)->count(), 3);
        for (const char* line : {"alpha", "beta", "gamma"}) {
            Type(Edit1(form), line);
            QTest::keyClick(Edit1(form), Qt::Key_Return);
            QCOMPARE(Memo1(form)->Line(0), QStringLiteral("(Mira): ") + line);
            QCOMPARE(Edit1(form)->text(), QString());
        }
        // After three sends the cursor sits one past the newest entry, at 3.
        QCOMPARE(State.SentHistory->GetCount(), 3);
        QCOMPARE(State.HistoryCursor, 3);
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* shows;
        };
        // Up walks back from gamma to alpha and stays on the oldest; Down walks forward and, past
        // the newest, shows an empty line and stays there. Modifiers held with the arrows make no
        // difference.
        const Step walk[] = {
            {Qt::Key_Up, Qt::NoModifier, "gamma"},      {Qt::Key_Up, Qt::ShiftModifier, "beta"},
            {Qt::Key_Up, Qt::ControlModifier, "alpha"}, {Qt::Key_Up, Qt::NoModifier, "alpha"},
            {Qt::Key_Down, Qt::AltModifier, "beta"},    {Qt::Key_Down, Qt::NoModifier, "gamma"},
            {Qt::Key_Down, Qt::NoModifier, ""},         {Qt::Key_Down, Qt::NoModifier, ""},
        };
        for (const auto& step : walk) {
            QTest::keyClick(Edit1(form), step.key, step.modifiers);
            QCOMPARE(Edit1(form)->text(), QString::fromLatin1(step.shows));
        }
        // A recalled line sent again becomes the newest entry.
        QTest::keyClick(Edit1(form), Qt::Key_Up);
        QTest::keyClick(Edit1(form), Qt::Key_Up);
        // From the empty end two Ups reach beta; sending it appends a copy at index 3 and moves
        // the cursor past it, to 4.
        QTest::keyClick(Edit1(form), Qt::Key_Return);
        QCOMPARE(State.SentHistory->GetCount(), 4);
        QCOMPARE(QString::fromStdString(State.SentHistory->GetAt(3)->Line), QStringLiteral("beta"));
        QCOMPARE(State.HistoryCursor, 4);
    }

    void clearInputOffKeepsTheSentText() {
        // ClearInput=0 keeps the text after the send, yet it is still stored in the history, so
        // the cursor is 1 and Up recalls it into the emptied line.
        ProgramFixture program("[Main]\nUserName=Mira\n[Settings]\nClearInput=0\n");
        TMainForm& form = program.Form();
        form.show();
        PostReply("Ana", kPeer, 0);
        QTRY_COMPARE(ListBox1(form)->count(), 3);
        Type(Edit1(form), "still here");
        Button1(form)->click();
        QCOMPARE(Memo1(form)->Line(0), QStringLiteral("(Mira): still here"));
        QCOMPARE(Edit1(form)->text(), QStringLiteral("still here"));
        QCOMPARE(State.HistoryCursor, 1);
        Edit1(form)->clear();
        QTest::keyClick(Edit1(form), Qt::Key_Up);
        QCOMPARE(Edit1(form)->text(), QStringLiteral("still here"));
    }

    // With no peer in the roster the send does nothing: the text stays, and there is no new line,
    // no history entry and no box.
    void nobodyToReachKeepsTheText() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        form.show();
        const int lines = Memo1(form)->LineCount();
        Type(Edit1(form), "anyone?");
        Button1(form)->click();
        QCOMPARE(Edit1(form)->text(), QStringLiteral("anyone?"));
        QCOMPARE(Memo1(form)->LineCount(), lines);
        QCOMPARE(State.SentHistory->GetCount(), 0);
        QVERIFY(program.boxes.shown.empty());
    }

    void sendToNeedsASelectionAndNamesTheAddressee() {
        ProgramFixture program("[Main]\nUserName=Mira\n");
        TMainForm& form = program.Form();
        form.show();
        PostReply("Ana", kPeer, 0);
        PostReply("Bo", "127.0.0.3", 1);
        // Four rows: the online separator, Ana, the offline separator and Bo, which is why Bo is
        // row 3 and Ana row 1.
        QTRY_COMPARE(ListBox1(form)->count(), 4);
        Type(Edit1(form), "psst");
        Button2(form)->click();
        // Without a selection the send is refused with one box, and the text stays for another
        // try.
        QCOMPARE(program.boxes.shown.size(), size_t{1});
        QCOMPARE(program.boxes.shown[0].text, std::string("No selected users"));
        QCOMPARE(Edit1(form)->text(), QStringLiteral("psst"));

        ListBox1(form)->item(3)->setSelected(true);  // Bo
        Button2(form)->click();
        // A single addressee is named in the line; with two selected the line shows (*) instead.
        QCOMPARE(Memo1(form)->Line(0), QStringLiteral("(Mira)(Bo): psst"));
        QCOMPARE(Edit1(form)->text(), QString());

        ListBox1(form)->item(1)->setSelected(true);  // and Ana
        Type(Edit1(form), "both");
        Button2(form)->click();
        QCOMPARE(Memo1(form)->Line(0), QStringLiteral("(Mira)(*): both"));
        // The box count is still 1, since only the first send was refused.
        QCOMPARE(program.boxes.shown.size(), size_t{1});
    }
};

QTEST_MAIN(ChatTest)
#include "chat_test.moc"
