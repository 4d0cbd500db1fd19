#pragma once

#include <QPlainTextEdit>
#include <QString>

// The message pane: read-only lines, the newest on top, wrapped to the width.
class MessagePane : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MessagePane(QWidget* parent = nullptr);
    // Puts a line above all others.
    void InsertLine(const QString& line);
    void ClearLines();
    int LineCount() const;
    // Line 0 is the newest.
    QString Line(int index) const;
    void SetScrollBarShown(bool shown);
};
