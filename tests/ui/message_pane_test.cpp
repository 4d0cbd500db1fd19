// The message pane on its own: order of lines, wrapping, scrolling while lines
// arrive, the scroll bar, selecting with the mouse and copying.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>

#include "support/PaneHelpers.h"
#include "ui/MessagePane.h"

namespace {

// Rows of the image that hold a pixel other than the background.
int RowsWithInk(const QImage& image, const QColor& background) {
    // Counts each row at most once: the break leaves the row at its first pixel that differs from
    // the background.
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

}  // namespace

// Each test builds its own pane, without a main window or settings.
class MessagePaneTest : public QObject {
    Q_OBJECT

  private slots:
    // Indexes past the end or below 0 give an empty string rather than failing.
    void newestLineIsOnTop() {
        MessagePane pane;
        QCOMPARE(pane.LineCount(), 0);
        QCOMPARE(pane.Line(0), QString());
        pane.InsertLine(QStringLiteral("banner"));
        pane.InsertUtf8Line("(Mira): hello");
        // A line with an embedded line feed still counts as one line.
        pane.InsertLine(QString::fromUtf8("(\u00c4ke): two\nlines"));
        QCOMPARE(PaneLines(pane), QStringList({QString::fromUtf8("(\u00c4ke): two\nlines"),
                                               "(Mira): hello", "banner"}));
        QCOMPARE(pane.Line(3), QString());
        QCOMPARE(pane.Line(-1), QString());
        pane.ClearLines();
        QCOMPARE(pane.LineCount(), 0);
        pane.InsertLine(QStringLiteral("after"));
        QCOMPARE(PaneLines(pane), QStringList({"after"}));
    }

    // The ink rows of one short line serve as a unit of height; the long line must cover more than
    // three such units, so it wraps instead of running off the right edge.
    void longLinesWrapToTheWidth() {
        MessagePane pane;
        pane.resize(120, 200);
        pane.SetColours(Qt::black, Qt::white);
        pane.InsertLine(QStringLiteral("short"));
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const int oneLine = RowsWithInk(pane.viewport()->grab().toImage(), Qt::white);
        QVERIFY(oneLine > 0);
        pane.ClearLines();
        pane.InsertLine(QStringLiteral("a line of many words that cannot fit in the narrow pane"));
        const QImage wrapped = pane.viewport()->grab().toImage();
        // Drawn over several rows of text, nothing beyond the right edge is lost.
        QVERIFY2(RowsWithInk(wrapped, Qt::white) > 3 * oneLine,
                 qPrintable(QString::number(RowsWithInk(wrapped, Qt::white))));
    }

    void coloursAreDrawn() {
        MessagePane pane;
        pane.resize(200, 100);
        pane.SetColours(QColor(0x10, 0x20, 0x30), QColor(0xf0, 0xe0, 0xd0));
        pane.InsertLine(QStringLiteral("WWWWWWWWWW"));
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QImage image = pane.viewport()->grab().toImage();
        // A pixel two in from the bottom-right corner is away from the single line of text, so it
        // shows the background.
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2), QColor(0xf0, 0xe0, 0xd0));
        bool textColour = false;
        // The search stops at the first pixel in exactly the text colour.
        for (int y = 0; y < image.height() && !textColour; ++y) {
            for (int x = 0; x < image.width() && !textColour; ++x) {
                textColour = image.pixelColor(x, y) == QColor(0x10, 0x20, 0x30);
            }
        }
        QVERIFY(textColour);
    }

    void scrollBarOnlyWhenAsked() {
        MessagePane pane;
        pane.resize(200, 100);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY(!pane.verticalScrollBar()->isVisible());
        QVERIFY(!pane.horizontalScrollBar()->isVisible());
        pane.SetScrollBarShown(true);
        QVERIFY(pane.ScrollBarShown());
        // The bar may appear only after a layout pass, so the check is retried.
        QTRY_VERIFY(pane.verticalScrollBar()->isVisible());
        QVERIFY(!pane.horizontalScrollBar()->isVisible());
    }

    void readerKeepsHisPlaceWhileLinesArrive() {
        MessagePane pane;
        pane.resize(200, 100);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        for (int i = 0; i < 50; ++i) pane.InsertLine(QStringLiteral("line %1").arg(i));
        QCOMPARE(pane.TopLine(), 0);
        // Even without a scroll bar the keys scroll.
        pane.setFocus();
        QTest::keyClick(&pane, Qt::Key_Down);
        QTest::keyClick(&pane, Qt::Key_Down);
        QCOMPARE(pane.TopLine(), 2);
        QCOMPARE(pane.Line(pane.TopLine()), QStringLiteral("line 47"));
        pane.InsertLine(QStringLiteral("new"));
        QCOMPARE(pane.Line(pane.TopLine()), QStringLiteral("line 47"));
        // At the top the newest line shows.
        QTest::keyClick(&pane, Qt::Key_Home);
        pane.InsertLine(QStringLiteral("newer"));
        QCOMPARE(pane.TopLine(), 0);
        // The end shows the oldest lines filling the view, not a single one.
        QTest::keyClick(&pane, Qt::Key_End);
        // End stops where the oldest lines fill the view, which is the scroll bar's maximum.
        QVERIFY(pane.TopLine() < pane.LineCount() - 2);
        QCOMPARE(pane.verticalScrollBar()->maximum(), pane.TopLine());
    }

    // row is one line's height. The press in the middle of the top row and the release far right
    // in the second row select both lines, and the text is read top to bottom, newest first.
    void mouseSelectionIsCopiedWithCtrlC() {
        MessagePane pane;
        pane.resize(300, 120);
        pane.InsertLine(QStringLiteral("first line"));
        pane.InsertLine(QStringLiteral("second line"));
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const int row = pane.fontMetrics().lineSpacing();
        QWidget* area = pane.viewport();
        // From the start of the top line to the end of the one below it.
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, row / 2));
        QTest::mouseMove(area, QPoint(280, row + row / 2));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(280, row + row / 2));
        QCOMPARE(pane.SelectedText(), QStringLiteral("second line\nfirst line"));
        QApplication::clipboard()->clear();
        pane.setFocus();
        QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second line\nfirst line"));

        // A part of one line, dragged from right to left.
        const int wordEnd = pane.fontMetrics().horizontalAdvance(QStringLiteral("second")) + 2;
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(wordEnd, row / 2));
        QTest::mouseMove(area, QPoint(1, row / 2));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, row / 2));
        QCOMPARE(pane.SelectedText(), QStringLiteral("second"));

        QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(pane.SelectedText(), QStringLiteral("second line\nfirst line"));
        pane.ClearLines();
        // Clearing the lines also drops the selection.
        QCOMPARE(pane.SelectedText(), QString());
    }

    // After selecting everything, a line inserted above must not join the selection; it stays on
    // "kept".
    void selectionStaysOnItsTextWhenALineArrives() {
        MessagePane pane;
        pane.resize(300, 120);
        pane.InsertLine(QStringLiteral("kept"));
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.SelectAll();
        pane.InsertLine(QStringLiteral("arrived later"));
        QCOMPARE(pane.SelectedText(), QStringLiteral("kept"));
    }
};

// The test runner creates the QApplication the pane needs.
QTEST_MAIN(MessagePaneTest)
#include "message_pane_test.moc"
