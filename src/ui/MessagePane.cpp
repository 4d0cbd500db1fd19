#include "ui/MessagePane.h"

#include <QTextBlock>
#include <QTextCursor>

MessagePane::MessagePane(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MessagePane::InsertLine(const QString& line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    if (document()->isEmpty()) {
        cursor.insertText(line);
    } else {
        cursor.insertText(line + QChar('\n'));
    }
}

void MessagePane::ClearLines() { clear(); }

int MessagePane::LineCount() const { return document()->isEmpty() ? 0 : document()->blockCount(); }

QString MessagePane::Line(int index) const { return document()->findBlockByNumber(index).text(); }

void MessagePane::SetScrollBarShown(bool shown) {
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
