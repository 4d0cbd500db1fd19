/*
 * Shows a read-only list of text lines, drawn by hand over a scroll area. The newest line is at
 * the top, and the scroll bar's value is the row shown first, where row 0 is the newest line.
 * Lines live as UTF-8 in store_ and are indexed from the oldest. Each line's QTextLayout is built
 * on demand into layouts_, keyed by store index, and is dropped by TrimLayouts once far from the
 * view, or by Invalidate when the text width or font changes. The selection is an anchor and a
 * cursor; the offset methods map it onto one text that reads from newest to oldest with a line
 * feed between lines, for copying and for the accessibility layer.
 */
#include "ui/MessagePane.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/MessagePaneAccessible.h"

namespace {

// Pixel margins left and right of the text, and above the first row.
constexpr int kMarginX = 2;
constexpr int kMarginTop = 1;
// Lines kept laid out on either side of the view.
constexpr int kLaidOutAround = 16;

}  // namespace

// The bar stays hidden until SetScrollBarShown turns it on; a single step of 1 moves one line,
// since bar values count rows.
MessagePane::MessagePane(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    viewport()->setCursor(Qt::IBeamCursor);
    // Applies the colours already held in text_ and background_ to the viewport palette.
    SetColours(text_, background_);
    InstallMessagePaneAccessibility();
}

MessagePane::~MessagePane() = default;

// Shares the UTF-8 path; the QString is converted once here.
void MessagePane::InsertLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    InsertUtf8Line(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void MessagePane::InsertUtf8Line(std::string_view line) {
    // The top row is read before the append, because the new line becomes row 0 and pushes every
    // row one down.
    const int top = verticalScrollBar()->value();
    const bool first = store_.Count() == 0;
    store_.Append(line);
    // The line as a screen reader gets it; a line feed parts it from the older text.
    QString inserted = StoredText(store_.Count() - 1);
    // textLength_ counts all characters plus one line feed between each pair of lines, matching
    // TextBetween and PosOfOffset; lines of 3 and then 5 characters give 3, then 3 + 5 + 1 = 9.
    textLength_ += inserted.size() + (first ? 0 : 1);
    UpdateRange();
    if (top > 0) {
        // A reader who has scrolled down keeps the lines in view.
        verticalScrollBar()->setValue(top + 1);
    } else if (viewport()->isVisible()) {
        // At the top the lines in view move down by the new line's height: the
        // drawn pixels are moved and only the new line is painted.
        const int height = LayoutFor(store_.Count() - 1).Height;
        viewport()->scroll(0, height);
        viewport()->update(0, 0, viewport()->width(), height + kMarginTop);
    }
    // The append may have built a layout, so the cache is held within its bound.
    TrimLayouts();
    if (QAccessible::isActive()) {
        // A screen reader hears the new line: it comes in at the start of the text.
        if (!first) inserted += QChar('\n');
        // Offset 0, because the newest line is the start of the reading-order text.
        QAccessibleTextInsertEvent event(this, 0, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void MessagePane::ClearLines() {
    // The remove event is sent before the store is emptied, since TextBetween reads the lines
    // being removed.
    if (QAccessible::isActive() && textLength_ > 0) {
        QAccessibleTextRemoveEvent event(this, 0, TextBetween(0, TextLength()));
        QAccessible::updateAccessibility(&event);
    }
    textLength_ = 0;
    store_.Clear();
    layouts_.clear();
    // -1 makes the next UpdateRange measure the oldest lines again.
    fittingAtEnd_ = -1;
    ClearSelection();
    UpdateRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int MessagePane::LineCount() const {
    return static_cast<int>(store_.Count());
}

// The index is a row counted from the newest line; outside 0 to LineCount() - 1 an empty string
// comes back.
QString MessagePane::Line(int index) const {
    if (index < 0 || index >= LineCount()) return {};
    return StoredText(StoreIndex(index));
}

// Decodes from the store on every call; nothing keeps the decoded text.
QString MessagePane::StoredText(size_t index) const {
    const std::string_view text = store_.At(index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void MessagePane::SetScrollBarShown(bool shown) {
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool MessagePane::ScrollBarShown() const {
    return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void MessagePane::SetColours(const QColor& text, const QColor& background) {
    text_ = text;
    background_ = background;
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

int MessagePane::TopLine() const {
    return verticalScrollBar()->value();
}

void MessagePane::ScrollToLine(int index) {
    verticalScrollBar()->setValue(index);
}

// At least 1, so a collapsed viewport still gives a width to wrap at.
int MessagePane::TextWidth() const {
    return std::max(1, viewport()->width() - 2 * kMarginX);
}

// Drops every layout and records the width the next layouts use, so CheckLayoutWidth sees no
// change until the viewport width moves.
void MessagePane::Invalidate() {
    layouts_.clear();
    fittingAtEnd_ = -1;
    layoutWidth_ = TextWidth();
}

void MessagePane::CheckLayoutWidth() {
    if (TextWidth() != layoutWidth_) Invalidate();
}

void MessagePane::TrimLayouts() {
    // Lines far from the view are laid out again when they come back into it.
    const int rows = viewport()->height() / std::max(1, fontMetrics().lineSpacing()) + 1;
    // The cache is only trimmed past its bound: with a 300-pixel viewport and 15-pixel spacing,
    // rows is 21 and kept is max(64, 2 × (21 + 32)) = 106.
    const size_t kept = static_cast<size_t>(std::max(64, 2 * (rows + 2 * kLaidOutAround)));
    if (layouts_.size() <= kept) return;
    const int64_t newest = static_cast<int64_t>(store_.Count()) - 1;
    const int64_t top = TopLine();
    std::erase_if(layouts_, [&](const auto& item) {
        // Row of a layout, counted from the newest line; rows more than 16 above the top or below
        // the last visible row are erased.
        const int64_t row = newest - static_cast<int64_t>(item.first);
        return row < top - kLaidOutAround || row > top + rows + kLaidOutAround;
    });
}

// Returns the cached layout for a store index, or builds one wrapped to layoutWidth_ with its
// visual lines stacked from y = 0. TrimLayouts and Invalidate erase entries, so a caller must not
// hold the reference past them.
MessagePane::Laid& MessagePane::LayoutFor(size_t index) {
    auto found = layouts_.find(index);
    if (found != layouts_.end()) return found->second;
    QString text = StoredText(index);
    // A line feed inside a line (from a foreign sender) breaks it on screen.
    text.replace(QChar('\n'), QChar::LineSeparator);
    Laid laid;
    laid.Layout = std::make_unique<QTextLayout>(text, font());
    QTextOption option;
    // Breaks at word boundaries, and inside a word only when that word is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.Layout->setTextOption(option);
    laid.Layout->setCacheEnabled(true);
    qreal y = 0;
    laid.Layout->beginLayout();
    for (;;) {
        QTextLine line = laid.Layout->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(layoutWidth_);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    laid.Layout->endLayout();
    // An empty line still takes one line spacing, so it has a row to draw and to click.
    laid.Height = std::max(static_cast<int>(std::ceil(y)), fontMetrics().lineSpacing());
    return layouts_.emplace(index, std::move(laid)).first->second;
}

void MessagePane::UpdateRange() {
    CheckLayoutWidth();
    const size_t count = store_.Count();
    // Only the oldest lines decide how far the view can scroll, and adding a line
    // on top does not change them; they are measured again only while all lines
    // fit or after the size changed.
    if (fittingAtEnd_ < 0 || static_cast<size_t>(fittingAtEnd_) + 1 >= count) {
        const int available = viewport()->height() - kMarginTop;
        int used = 0;
        size_t fitting = 0;
        while (fitting < count) {
            const int height = LayoutFor(fitting).Height;
            // The oldest line always counts as fitting, even when taller than the view, so the
            // maximum is at most count - 1.
            if (fitting > 0 && used + height > available) break;
            used += height;
            ++fitting;
        }
        fittingAtEnd_ = static_cast<int>(fitting);
    }
    // With 99 pixels available and 20-pixel lines, four oldest lines fit (a fifth would make 100).
    // With 10 lines the maximum is then 6, and row 6 shows the oldest four.
    const int maximum = count == 0 ? 0 : static_cast<int>(count) - fittingAtEnd_;
    QScrollBar* bar = verticalScrollBar();
    // The bar's range signal is queued to the scroll area, which would post an
    // event for every line; with a fixed bar policy nothing needs it.
    const QSignalBlocker quiet(bar);
    bar->setRange(0, std::max(0, maximum));
    // The page step is the number of whole rows of font height in the viewport.
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing())));
}

void MessagePane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new height can change how many of the oldest lines fit.
    fittingAtEnd_ = -1;
    UpdateRange();
}

void MessagePane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes every line's wrap and height.
    if (event->type() == QEvent::FontChange) {
        Invalidate();
        UpdateRange();
        viewport()->update();
    }
}

// Any bar change repaints the whole viewport from TopLine rather than shifting pixels.
void MessagePane::scrollContentsBy(int, int) {
    viewport()->update();
}

// True when a reads before b: a lies in a newer line, or earlier in the same line.
bool MessagePane::Before(const TextPos& a, const TextPos& b) {
    // Newer lines are shown first.
    if (a.Line != b.Line) return a.Line > b.Line;
    return a.Offset < b.Offset;
}

bool MessagePane::HasSelection() const {
    // An anchor equal to the cursor is a caret and counts as no selection.
    return hasSelection_ && (anchor_.Line != cursor_.Line || anchor_.Offset != cursor_.Offset);
}

void MessagePane::paintEvent(QPaintEvent* event) {
    CheckLayoutWidth();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), background_);
    painter.setPen(text_);

    const bool selection = HasSelection();
    // first is the end that reads earlier (the newer line), and last is the later one.
    const TextPos first = Before(anchor_, cursor_) ? anchor_ : cursor_;
    const TextPos last = Before(anchor_, cursor_) ? cursor_ : anchor_;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));

    const int count = LineCount();
    // Only the lines that meet the part to paint are drawn; after a line came on
    // top that is the new line alone.
    const QRect area = event->rect();
    const int bottom = std::min(viewport()->height(), area.bottom() + 1);
    int y = kMarginTop;
    for (int row = TopLine(); row < count && y < bottom; ++row) {
        const size_t index = StoreIndex(row);
        Laid& laid = LayoutFor(index);
        // Lines wholly above the damaged area are only stepped over, not drawn.
        if (y + laid.Height <= area.top()) {
            y += laid.Height;
            continue;
        }
        QList<QTextLayout::FormatRange> ranges;
        // Selected store indices run from first.Line down to last.Line; the lines between them are
        // selected whole.
        if (selection && index <= first.Line && index >= last.Line) {
            const int length = static_cast<int>(laid.Layout->text().size());
            const int start = index == first.Line ? first.Offset : 0;
            const int stop = index == last.Line ? last.Offset : length;
            if (stop > start) ranges.append({start, stop - start, selected});
        }
        laid.Layout->draw(&painter, QPointF(kMarginX, y), ranges);
        y += laid.Height;
    }

    // Painting may have laid out new rows, so the cache is trimmed again.
    TrimLayouts();
}

// Maps a viewport point to a store line and offset by walking rows down from TopLine. A point
// above the top margin gives the start of the top line, one below every line gives the end of the
// oldest line, and an empty pane gives the default position.
MessagePane::TextPos MessagePane::PosAt(const QPoint& point) {
    CheckLayoutWidth();
    const int count = LineCount();
    if (count == 0) return {};
    int y = kMarginTop;
    int row = TopLine();
    if (point.y() < y) return {StoreIndex(row), 0};
    for (; row < count; ++row) {
        const size_t index = StoreIndex(row);
        Laid& laid = LayoutFor(index);
        if (point.y() < y + laid.Height) {
            const int lines = laid.Layout->lineCount();
            for (int i = 0; i < lines; ++i) {
                const QTextLine line = laid.Layout->lineAt(i);
                // Picks the visual line under the point; the last visual line also takes any
                // height left below it.
                if (i + 1 == lines || point.y() - y < line.y() + line.height()) {
                    return {index, line.xToCursor(point.x() - kMarginX)};
                }
            }
            return {index, 0};
        }
        y += laid.Height;
    }
    return {0, static_cast<int>(StoredText(0).size())};
}

void MessagePane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const TextPos pos = PosAt(event->position().toPoint());
    // Shift-click with a selection keeps the anchor and moves only the cursor; any other left
    // click starts afresh with an empty selection at the point.
    if (!(event->modifiers() & Qt::ShiftModifier) || !hasSelection_) anchor_ = pos;
    cursor_ = pos;
    hasSelection_ = true;
    selecting_ = true;
    viewport()->update();
}

void MessagePane::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
    QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls by a line per move.
    if (point.y() < 0) {
        verticalScrollBar()->setValue(TopLine() - 1);
    } else if (point.y() >= viewport()->height()) {
        verticalScrollBar()->setValue(TopLine() + 1);
        // The point is held to the bottom pixel row, so the cursor stays on the line shown at the
        // bottom edge rather than one further down.
        point.setY(viewport()->height() - 1);
    }
    cursor_ = PosAt(point);
    viewport()->update();
}

void MessagePane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    selecting_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has a selection clipboard (the X11 primary selection), the text is
    // offered there as soon as the drag ends.
    if (HasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(SelectedText(), QClipboard::Selection);
    }
    NotifySelection();
}

void MessagePane::mouseDoubleClickEvent(QMouseEvent* event) {
    // Selects the run of letters and digits around the click, or only the character clicked if it
    // is anything else, or nothing at the end of a line. Clicking the "l" in "hello, you" selects
    // offsets 0 to 5, "hello".
    if (event->button() != Qt::LeftButton) return;
    const TextPos pos = PosAt(event->position().toPoint());
    const QString text = StoredText(pos.Line);
    const auto inWord = [&text](int i) {
        return i >= 0 && i < text.size() && text[i].isLetterOrNumber();
    };
    int start = pos.Offset;
    int stop = pos.Offset;
    if (inWord(pos.Offset)) {
        while (inWord(start - 1)) --start;
        while (inWord(stop)) ++stop;
    } else if (pos.Offset < text.size()) {
        ++stop;
    }
    anchor_ = {pos.Line, start};
    cursor_ = {pos.Line, stop};
    hasSelection_ = true;
    selecting_ = false;
    viewport()->update();
    NotifySelection();
}

void MessagePane::keyPressEvent(QKeyEvent* event) {
    // Copy and Select All follow the platform's key bindings. The arrow and page keys move by rows
    // and pages, Home goes to the newest line and End to the oldest ones, and other keys are
    // ignored so they pass on to the parent.
    if (event == QKeySequence::Copy) {
        CopySelection();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
        case Qt::Key_Up:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Qt::Key_Down:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        default:
            event->ignore();
            return;
    }
}

void MessagePane::contextMenuEvent(QContextMenuEvent* event) {
    // A read-only text's edit menu: Copy (while something is selected) and Select All.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PaneMenu"));
    // The actions are rebuilt for each menu, so their enabled state reflects the moment of the
    // click.
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, [this] { CopySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu.addAction(QStringLiteral("Select &All"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(store_.Count() > 0);
    menu.exec(event->globalPos());
}

QString MessagePane::SelectedText() const {
    if (!HasSelection() || store_.Count() == 0) return {};
    const TextPos first = Before(anchor_, cursor_) ? anchor_ : cursor_;
    const TextPos last = Before(anchor_, cursor_) ? cursor_ : anchor_;
    QString result;
    for (size_t index = first.Line + 1; index-- > last.Line;) {
        const QString line = StoredText(index);
        const int start = index == first.Line ? first.Offset : 0;
        const int stop = index == last.Line ? last.Offset : static_cast<int>(line.size());
        if (index != first.Line) result += QChar('\n');
        result += line.mid(start, std::max(0, stop - start));
    }
    return result;
}

void MessagePane::SelectAll() {
    if (store_.Count() == 0) return;
    // From the start of the newest line to the end of the oldest: the whole text in reading order.
    anchor_ = {store_.Count() - 1, 0};
    cursor_ = {0, static_cast<int>(StoredText(0).size())};
    hasSelection_ = true;
    viewport()->update();
    NotifySelection();
}

void MessagePane::ClearSelection() {
    hasSelection_ = false;
    selecting_ = false;
    anchor_ = cursor_ = {};
    viewport()->update();
}

void MessagePane::CopySelection() const {
    if (!HasSelection()) return;
    // Copies to the ordinary clipboard, unlike the selection clipboard used on mouse release.
    QGuiApplication::clipboard()->setText(SelectedText());
}

size_t MessagePane::MemoryBytes() const {
    return store_.MemoryBytes();
}

int MessagePane::TextLength() const {
    // Offsets of the accessibility interface are ints; a text beyond their range
    // is read up to it.
    return static_cast<int>(std::min<int64_t>(textLength_, std::numeric_limits<int>::max()));
}

int MessagePane::LineLength(size_t index) const {
    return static_cast<int>(StoredText(index).size());
}

// Walks lines from the newest, each taking its length plus one line feed. With "ab" then "cde",
// offset 2 is the end of "ab", 3 the start of "cde" and 6 its end; offsets outside the text are
// clamped to it.
MessagePane::TextPos MessagePane::PosOfOffset(int offset) const {
    const size_t count = store_.Count();
    if (count == 0) return {};
    offset = std::clamp(offset, 0, TextLength());
    for (size_t index = count; index-- > 0;) {
        const int length = LineLength(index);
        if (offset <= length) return {index, offset};
        offset -= length + 1;
    }
    return {0, LineLength(0)};
}

// Inverse of PosOfOffset: the lengths plus line feeds of all newer lines, then the offset within
// its own line. A line outside the store gives 0.
int MessagePane::OffsetOfPos(const TextPos& pos) const {
    const size_t count = store_.Count();
    if (count == 0 || pos.Line >= count) return 0;
    int offset = pos.Offset;
    for (size_t index = count - 1; index > pos.Line; --index) offset += LineLength(index) + 1;
    return offset;
}

// Copies the half-open range from start to end of the reading-order text; an end below 0 or past
// the text means up to the end. With "ab" then "cde", 1 to 5 gives "b", a line feed, then "cd".
QString MessagePane::TextBetween(int start, int end) const {
    if (end < 0 || end > TextLength()) end = TextLength();
    start = std::clamp(start, 0, end);
    QString result;
    int at = 0;  // offset of the current line's first character
    for (size_t index = store_.Count(); index-- > 0 && at < end;) {
        const QString line = StoredText(index);
        const int lineEnd = at + static_cast<int>(line.size());
        if (lineEnd >= start) {
            const int from = std::max(start, at) - at;
            const int to = std::min(end, lineEnd) - at;
            result += line.mid(from, to - from);
            // The line feed that ends a line, when it lies in the range.
            if (index > 0 && lineEnd >= start && lineEnd < end) result += QChar('\n');
        }
        at = lineEnd + 1;
    }
    return result;
}

// Gives the selection as sorted offsets; on false, start and end are left untouched.
bool MessagePane::SelectionOffsets(int* start, int* end) const {
    if (!HasSelection()) return false;
    const int anchor = OffsetOfPos(anchor_);
    const int cursor = OffsetOfPos(cursor_);
    *start = std::min(anchor, cursor);
    *end = std::max(anchor, cursor);
    return true;
}

// Keeps the given order, with the anchor at start and the cursor at end; it neither scrolls nor
// notifies.
void MessagePane::SelectOffsets(int start, int end) {
    if (store_.Count() == 0) return;
    anchor_ = PosOfOffset(start);
    cursor_ = PosOfOffset(end);
    hasSelection_ = true;
    selecting_ = false;
    viewport()->update();
}

int MessagePane::CaretOffset() const {
    // Without a selection the caret is at offset 0, the start of the newest line.
    return hasSelection_ ? OffsetOfPos(cursor_) : 0;
}

void MessagePane::SetCaretOffset(int offset) {
    if (store_.Count() == 0) return;
    // An empty selection at the offset, which HasSelection does not count; the line is then
    // scrolled into view.
    anchor_ = cursor_ = PosOfOffset(offset);
    hasSelection_ = true;
    selecting_ = false;
    ScrollToOffset(offset);
    viewport()->update();
}

// Gives the viewport box of the character at an offset. y adds the heights of the rows from the
// top down to the line, or subtracts them for a line above the view, which then gets a negative y.
QRect MessagePane::CharacterRect(int offset) {
    CheckLayoutWidth();
    if (store_.Count() == 0) return {};
    const TextPos pos = PosOfOffset(offset);
    const int row = static_cast<int>(store_.Count() - 1 - pos.Line);
    const int top = TopLine();
    const int spacing = fontMetrics().lineSpacing();
    const int rows = viewport()->height() / std::max(1, spacing) + 1;
    // Lines near the view are measured; far ones count as one line each, as
    // their boxes are off the screen anyway.
    const auto heightOf = [&](int r) {
        const bool near = r >= top - kLaidOutAround && r <= top + rows + kLaidOutAround;
        return near ? LayoutFor(StoreIndex(r)).Height : spacing;
    };
    int y = kMarginTop;
    for (int r = top; r < row; ++r) y += heightOf(r);
    for (int r = row; r < top; ++r) y -= heightOf(r);
    const QTextLayout& layout = *LayoutFor(pos.Line).Layout;
    const QTextLine line = layout.lineForTextPosition(pos.Offset);
    QRect box;
    // With no visual line for the offset, a 1-pixel box at the line's left edge is given.
    if (!line.isValid()) {
        box = QRect(kMarginX, y, 1, spacing);
    } else {
        const qreal x = line.cursorToX(pos.Offset);
        const bool next = pos.Offset < line.textStart() + line.textLength();
        const qreal right = next ? line.cursorToX(pos.Offset + 1) : x + 1;
        // In right-to-left text x and the next position can come in either order, so the smaller
        // is the left edge and the gap is the width, at least 1 pixel; at the end of a visual line
        // the box is 1 pixel wide.
        const int left = static_cast<int>(std::floor(std::min(x, right)));
        const int width = std::max(1, static_cast<int>(std::ceil(std::abs(right - x))));
        box = QRect(kMarginX + left, y + static_cast<int>(line.y()), width,
                    static_cast<int>(std::ceil(line.height())));
    }
    TrimLayouts();
    return box;
}

int MessagePane::OffsetAt(const QPoint& point) {
    // -1 for an empty pane, otherwise the reading-order offset under the point.
    if (store_.Count() == 0) return -1;
    return OffsetOfPos(PosAt(point));
}

// Scrolls only when the line starts above the view or ends below its bottom, and then puts it at
// the top. The height sum stops early once past the viewport.
void MessagePane::ScrollToOffset(int offset) {
    if (store_.Count() == 0) return;
    const int row = static_cast<int>(store_.Count() - 1 - PosOfOffset(offset).Line);
    const int top = TopLine();
    int y = kMarginTop;
    for (int r = top; r < row && y < viewport()->height(); ++r)
        y += LayoutFor(StoreIndex(r)).Height;
    if (row < top || y + LayoutFor(StoreIndex(row)).Height > viewport()->height()) {
        ScrollToLine(row);
    }
}

// Reports the selection as offsets, or only the caret when there is none; nothing is sent unless
// an accessibility client is active.
void MessagePane::NotifySelection() {
    if (!QAccessible::isActive()) return;
    int start = 0;
    int end = 0;
    if (SelectionOffsets(&start, &end)) {
        QAccessibleTextSelectionEvent event(this, start, end);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextCursorEvent event(this, CaretOffset());
        QAccessible::updateAccessibility(&event);
    }
}
