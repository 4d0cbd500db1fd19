#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "ui/core/LineStore.h"

class QTextLayout;

// The message pane: read-only lines, the newest on top, wrapped to the width.
// Lines are kept oldest first and drawn newest first, and only the lines in
// view are laid out, so putting a line on top costs the same however many lines
// the pane holds. The user can select text with the mouse and copy it. A screen
// reader reads the pane as one read-only text (see MessagePaneAccessible.h).
class MessagePane : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit MessagePane(QWidget* parent = nullptr);
    ~MessagePane() override;

    // Puts a line above all others.
    void InsertLine(const QString& line);
    // The same for window text already in UTF-8.
    void InsertUtf8Line(std::string_view line);
    void ClearLines();
    int LineCount() const;
    // Line 0 is the newest.
    QString Line(int index) const;

    // A vertical scroll bar, always shown while on; without it the pane still
    // scrolls with the wheel and the keys.
    void SetScrollBarShown(bool shown);
    bool ScrollBarShown() const;
    void SetColours(const QColor& text, const QColor& background);
    QColor TextColour() const { return text_; }
    QColor BackgroundColour() const { return background_; }

    // The index of the line at the top of the view.
    int TopLine() const;
    void ScrollToLine(int index);

    // The selection in display order, lines joined with line feeds.
    QString SelectedText() const;
    void SelectAll();
    void ClearSelection();
    // Puts the selection on the clipboard (Ctrl+C).
    void CopySelection() const;

    // Bytes the pane holds for its lines (blocks, index and laid-out lines).
    size_t MemoryBytes() const;

    // The pane as one text, as a screen reader reads it: the lines as shown,
    // newest first, joined by line feeds. Offsets count UTF-16 units; finding a
    // place walks the lines from the top, so places near the newest lines are
    // found fastest.
    int TextLength() const;
    QString TextBetween(int start, int end) const;
    // The selection as offsets, start before end; false without a selection.
    bool SelectionOffsets(int* start, int* end) const;
    void SelectOffsets(int start, int end);
    // The caret: the moving end of the selection, or a place without one.
    int CaretOffset() const;
    void SetCaretOffset(int offset);
    // A character's box in the viewport's coordinates, and the reverse.
    QRect CharacterRect(int offset);
    int OffsetAt(const QPoint& point);
    void ScrollToOffset(int offset);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // A place in the text: the line by its position in the store (stable while
    // lines are added on top) and a character offset in it.
    struct TextPos {
        size_t Line = 0;
        int Offset = 0;
    };
    struct Laid {
        std::unique_ptr<QTextLayout> Layout;
        int Height = 0;
    };

    size_t StoreIndex(int row) const { return store_.Count() - 1 - static_cast<size_t>(row); }
    QString StoredText(size_t index) const;
    Laid& LayoutFor(size_t index);
    void CheckLayoutWidth();
    void TrimLayouts();
    void Invalidate();
    void UpdateRange();
    int TextWidth() const;
    TextPos PosAt(const QPoint& point);
    static bool Before(const TextPos& a, const TextPos& b);
    bool HasSelection() const;
    int LineLength(size_t index) const;
    TextPos PosOfOffset(int offset) const;
    int OffsetOfPos(const TextPos& pos) const;
    // Tells a screen reader that the selection or the caret moved.
    void NotifySelection();

    LineStore store_;
    std::unordered_map<size_t, Laid> layouts_;
    int layoutWidth_ = -1;
    int fittingAtEnd_ = 0;  // how many of the oldest lines fit in the view together
    QColor text_ = Qt::black;
    QColor background_ = Qt::white;
    bool selecting_ = false;
    bool hasSelection_ = false;
    TextPos anchor_;
    TextPos cursor_;
    int64_t textLength_ = 0;  // UTF-16 units of the whole text
};
