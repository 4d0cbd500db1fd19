// The message pane as a screen reader reads it: one read-only text of the lines,
// newest first, with offsets, a selection shared with the mouse and Ctrl+C, and
// character boxes. The events that announce new lines need a live accessibility
// bus; the end-to-end tests hear them (tests/e2e/screen_reader_test.sh).
#include <QAccessible>
#include <QtTest>

#include "ui/MessagePane.h"

namespace {

QAccessibleTextInterface* TextOf(MessagePane& pane) {
    QAccessibleInterface* pane_ = QAccessible::queryAccessibleInterface(&pane);
    return pane_ != nullptr ? pane_->textInterface() : nullptr;
}

}  // namespace

class PaneAccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void paneIsOneNamedReadOnlyText() {
        MessagePane pane;
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&pane);
        QVERIFY(text != nullptr);
        QCOMPARE(text->role(), QAccessible::EditableText);
        QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Messages"));
        pane.setAccessibleName(QStringLiteral("Chat"));
        QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Chat"));
        const QAccessible::State state = text->state();
        QVERIFY(state.readOnly);
        QVERIFY(state.multiLine);
        QVERIFY(state.selectableText);
        QVERIFY(state.focusable);
        QVERIFY(!state.editable);
        QVERIFY(text->textInterface() != nullptr);
        QVERIFY(text->editableTextInterface() == nullptr);
        // The scroll bars and the viewport are not listed: the text is the content.
        QCOMPARE(text->childCount(), 0);
    }

    void textIsTheLinesNewestFirst() {
        MessagePane pane;
        QAccessibleTextInterface* text = TextOf(pane);
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), 0);
        QCOMPARE(text->text(0, -1), QString());
        pane.InsertLine(QStringLiteral("banner"));
        pane.InsertUtf8Line("(Mira): hello");
        // A line feed from a foreign sender and a character outside the BMP,
        // which takes two UTF-16 units.
        pane.InsertLine(QString::fromUtf8("(\u00c4ke): two\nlines \U0001F600!"));
        const QString whole =
            QString::fromUtf8("(\u00c4ke): two\nlines \U0001F600!\n(Mira): hello\nbanner");
        QCOMPARE(text->characterCount(), whole.size());
        QCOMPARE(text->text(0, -1), whole);
        // Every range, inside lines and across their ends.
        for (int start = 0; start <= whole.size(); ++start) {
            for (int end = start; end <= whole.size(); ++end) {
                QCOMPARE(text->text(start, end), whole.mid(start, end - start));
            }
        }
        QCOMPARE(text->text(-3, 4), whole.left(4));
        QCOMPARE(text->text(40, 400), whole.mid(40));
    }

    void selectionIsSharedWithTheMouseAndCopy() {
        MessagePane pane;
        pane.resize(300, 120);
        pane.InsertLine(QStringLiteral("first line"));
        pane.InsertLine(QStringLiteral("second line"));
        QAccessibleTextInterface* text = TextOf(pane);
        QVERIFY(text != nullptr);
        QCOMPARE(text->selectionCount(), 0);

        // Made through the interface, copied by the pane.
        text->setSelection(0, 7, 15);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 7);
        QCOMPARE(end, 15);
        QCOMPARE(pane.SelectedText(), QStringLiteral("line\nfir"));
        // Given backwards, read forwards.
        text->addSelection(15, 7);
        text->selection(0, &start, &end);
        QCOMPARE(start, 7);
        QCOMPARE(end, 15);
        QCOMPARE(text->cursorPosition(), 7);
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);
        QCOMPARE(pane.SelectedText(), QString());
        text->setCursorPosition(13);
        QCOMPARE(text->cursorPosition(), 13);
        QCOMPARE(text->selectionCount(), 0);

        // Made with the mouse, read through the interface.
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const int row = pane.fontMetrics().lineSpacing();
        QWidget* area = pane.viewport();
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, row / 2));
        QTest::mouseMove(area, QPoint(280, row + row / 2));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(280, row + row / 2));
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), pane.SelectedText());
        QCOMPARE(text->text(start, end), QStringLiteral("second line\nfirst line"));
    }

    void textFollowsNewLinesAndClearing() {
        MessagePane pane;
        QAccessibleTextInterface* text = TextOf(pane);
        QVERIFY(text != nullptr);
        pane.InsertLine(QStringLiteral("first"));
        QCOMPARE(text->text(0, -1), QStringLiteral("first"));
        pane.InsertUtf8Line("second");
        QCOMPARE(text->text(0, -1), QStringLiteral("second\nfirst"));
        text->setSelection(0, 3, 9);
        pane.ClearLines();
        QCOMPARE(text->characterCount(), 0);
        QCOMPARE(text->selectionCount(), 0);
        QCOMPARE(text->text(0, -1), QString());
        pane.InsertLine(QStringLiteral("third"));
        QCOMPARE(text->text(0, -1), QStringLiteral("third"));
        QCOMPARE(text->characterCount(), 5);
    }

    void characterBoxesAndPointsAgree() {
        MessagePane pane;
        pane.resize(160, 200);
        pane.InsertLine(QStringLiteral("oldest line"));
        pane.InsertLine(QStringLiteral("a line long enough to wrap in this narrow pane"));
        pane.InsertLine(QStringLiteral("newest"));
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QAccessibleTextInterface* text = TextOf(pane);
        QVERIFY(text != nullptr);
        const QRect area(pane.viewport()->mapToGlobal(QPoint(0, 0)), pane.viewport()->size());
        int lastTop = -1;
        for (int offset = 0; offset < text->characterCount(); ++offset) {
            if (text->text(offset, offset + 1) == QStringLiteral("\n")) continue;
            const QRect box = text->characterRect(offset);
            QVERIFY2(area.contains(box), qPrintable(QString::number(offset)));
            // Later characters never sit higher: lines run down, wrapped rows too.
            QVERIFY(box.top() >= lastTop);
            lastTop = box.top();
            if (text->text(offset, offset + 1) == QStringLiteral(" ")) continue;
            QCOMPARE(text->offsetAtPoint(QPoint(box.left() + 1, box.center().y())), offset);
        }
        // The wrapped line takes more than one row.
        const QRect first = text->characterRect(7);
        const QRect last = text->characterRect(7 + 45);
        QVERIFY(last.top() > first.bottom());
    }
};

QTEST_MAIN(PaneAccessibilityTest)
#include "pane_accessibility_test.moc"
