// The roster list, the refresh, sending and the input history.
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolTip>
#include <memory>

#include "app/ProgramState.h"
#include "app/SentHistory.h"
#include "net/Discovery.h"
#include "net/Roster.h"
#include "net/Sending.h"
#include "ui/MainForm.h"

namespace {

// The roster's pointer handler for the hint and the right button. The list box
// reports mouse moves without a button only with tracking on, which the handler
// switches on. The filter belongs to the list box, so it goes with it; while the window is being
// destroyed its viewport still sees events (hide, leave), and only a mouse move,
// which no longer comes then, reaches the window.
class RosterMouseFilter final : public QObject {
  public:
    RosterMouseFilter(TMainForm& form, QListWidget& list)
        : QObject(&list), Form(form), Viewport(list.viewport()) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != Viewport) return false;
        switch (event->type()) {
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const QPoint at = mouse->position().toPoint();
                Form.ListBox1MouseMove(mouse->modifiers(), at.x(), at.y());
                return false;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // A right-click only opens the window's menu (the context-menu event
                // still comes): the selection stays as the user made it.
                return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
            default:
                return false;
        }
    }

  private:
    TMainForm& Form;
    const QObject* Viewport;
};

// The recall keys as virtual-key codes; no other key matters to the input line.
int VirtualKey(int qtKey) {
    if (qtKey == Qt::Key_Up) return VK_UP;
    if (qtKey == Qt::Key_Down) return VK_DOWN;
    return 0;
}

}  // namespace

void TMainForm::CreateSeparators() {
    ::CreateSeparators(*this);
    // The roster's hint handler comes with the roster itself.
    const QString filterName = QStringLiteral("RosterMouseFilter");
    if (ListBox1->findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly) == nullptr) {
        auto* filter = new RosterMouseFilter(*this, *ListBox1);
        filter->setObjectName(filterName);
        ListBox1->viewport()->setMouseTracking(true);
        ListBox1->viewport()->installEventFilter(filter);
    }
}

void TMainForm::SearchTimer() {
    RefreshUserList(*this);
}

void TMainForm::SendMessageClick1() {
    SendMessageClick(SendMode::All);
}
void TMainForm::SendMessageClick2() {
    SendMessageClick(SendMode::Selected);
}

void TMainForm::SendMessageClick(SendMode mode) {
    const std::string input = Edit1->text().toStdString();
    switch (SendInputLine(*this, mode, input)) {
        case InputLineAfterSend::Untouched:
            return;
        case InputLineAfterSend::ClearAndFocus:
            Edit1->clear();
            [[fallthrough]];
        case InputLineAfterSend::Focus:
            Edit1->setFocus();
            return;
    }
}

bool TMainForm::Edit1KeyDown(int key, Qt::KeyboardModifiers) {
    // Up and Down recall whatever modifiers are held. The key is never taken: the
    // input line still gets it, with the caret at the end of the recalled text.
    const std::optional<std::string> recalled = HistoryKeyDown(VirtualKey(key));
    if (recalled) Edit1->setText(QString::fromStdString(*recalled));
    return false;
}

void TMainForm::ListBox1MouseMove(Qt::KeyboardModifiers, int x, int y) {
    // Only existing rows count: below the last one the general hint comes back.
    const QListWidgetItem* item = ListBox1->itemAt(x, y);
    const UserEntry* entry = item ? State.UserList->GetAt(ListBox1->row(item)) : nullptr;
    const QString hint =
        entry ? QString::fromStdString(entry->Address) : QStringLiteral("List of users");
    if (hint == ListBox1->toolTip()) return;
    ListBox1->setToolTip(hint);
    // A hint already on screen follows at once.
    if (QToolTip::isVisible()) QToolTip::showText(QCursor::pos(), hint, ListBox1);
    ListBox1->update();
}

void TMainForm::InsertRosterRow(int32_t index, const std::string& windowText) {
    ListBox1->insertItem(index, QString::fromStdString(windowText));
}

void TMainForm::DeleteRosterRow(int32_t index) {
    // The list box hands the row over; it goes when this scope ends.
    const std::unique_ptr<QListWidgetItem> row(ListBox1->takeItem(index));
}

bool TMainForm::IsRosterRowSelected(int32_t index) const {
    const QListWidgetItem* item = ListBox1->item(index);
    return item != nullptr && item->isSelected();
}

int32_t TMainForm::SelectedRosterRowCount() const {
    return static_cast<int32_t>(ListBox1->selectedItems().size());
}
