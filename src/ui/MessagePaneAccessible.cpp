/*
 * Exposes a MessagePane to screen readers as one accessible text object with no children, and
 * forwards every text-interface query and change to the pane's offset-based methods. A factory
 * matches objects by class name and wraps them, and InstallMessagePaneAccessibility registers that
 * factory once. Screen readers send and expect global coordinates, so points are mapped into the
 * pane's viewport on the way in and boxes are mapped back out on the way out.
 */
#include "ui/MessagePaneAccessible.h"

#include <QAccessibleWidget>

#include "ui/MessagePane.h"

namespace {

class MessagePaneAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit MessagePaneAccessible(MessagePane* pane)
        : QAccessibleWidget(pane, QAccessible::EditableText) {}

    MessagePane* Pane() const { return static_cast<MessagePane*>(widget()); }

    // QAccessibleInterface
    QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleWidget::text(kind);
        // Only the name gets a fallback; other kinds, such as the description, pass through as the
        // base class gives them.
        if (kind == QAccessible::Name && text.isEmpty()) return QStringLiteral("Messages");
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface: one selection at most.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // Any index other than 0 answers the empty range 0..0, and those zeroes also stay unless
        // the pane fills in the offsets.
        if (index == 0) Pane()->SelectionOffsets(start, end);
    }
    int selectionCount() const override {
        int start = 0;
        int end = 0;
        return Pane()->SelectionOffsets(&start, &end) ? 1 : 0;
    }
    void addSelection(int start, int end) override { Pane()->SelectOffsets(start, end); }
    void removeSelection(int index) override {
        if (index == 0) Pane()->ClearSelection();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) Pane()->SelectOffsets(start, end);
    }

    int cursorPosition() const override { return Pane()->CaretOffset(); }
    void setCursorPosition(int position) override { Pane()->SetCaretOffset(position); }

    QString text(int start, int end) const override { return Pane()->TextBetween(start, end); }
    int characterCount() const override { return Pane()->TextLength(); }

    QRect characterRect(int offset) const override {
        const QRect box = Pane()->CharacterRect(offset);
        // A null box from the pane is passed back unchanged rather than moved to the viewport's
        // screen position.
        if (box.isNull()) return box;
        return box.translated(Pane()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Pane()->OffsetAt(Pane()->viewport()->mapFromGlobal(point));
    }
    // Only the start offset is brought into view; the end is ignored.
    void scrollToSubstring(int start, int) override { Pane()->ScrollToOffset(start); }
    // The whole text has one look: the pane's colours and font.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

QAccessibleInterface* MessagePaneFactory(const QString& className, QObject* object) {
    // Qt asks the factory with the object's class name; nullptr leaves the object to the other
    // factories or the default handling, and the isWidgetType test guards the static_cast.
    if (className == QLatin1String("MessagePane") && object != nullptr && object->isWidgetType()) {
        return new MessagePaneAccessible(static_cast<MessagePane*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallMessagePaneAccessibility() {
    // The function-local static runs the lambda on the first call only, so the factory is never
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(MessagePaneFactory);
        return true;
    }();
    (void)installed;
}
