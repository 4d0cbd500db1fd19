#include "ui/InfoDialog.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <string>

#include "app/ProgramState.h"
#include "platform/OemCodePage.h"

TInfoDlg* InfoDlg = nullptr;

namespace {

// Names and information are converted through buffers of 1024 bytes; a longer
// text is cut to what fits rather than written past the buffer's end.
constexpr size_t kConvertBuffer = 1024;

QString Converted(const std::string& oem) {
    return QString::fromStdString(OemToChar(std::string_view(oem).substr(0, kConvertBuffer - 1)));
}

QString StatusText(int16_t status) {
    if (const char* word = StatusWord(status)) return QString::fromLatin1(word);
    // Peers may announce any number; it is shown as it came.
    return QStringLiteral("Status %1").arg(status);
}

}  // namespace

QSize OuterSize(const QWidget* dialog) {
    QSize frame = dialog->frameGeometry().size() - dialog->geometry().size();
    const QWidget* owner = dialog->parentWidget();
    if (frame.isNull() && owner != nullptr) {
        frame = owner->frameGeometry().size() - owner->geometry().size();
    }
    return dialog->size() + frame;
}

void PlaceOverOwner(QWidget* dialog, QWidget* owner) {
    if (owner == nullptr) return;
    const QRect outer = owner->frameGeometry();
    const QSize dialogOuter = OuterSize(dialog);
    dialog->move(outer.x() + (outer.width() - dialogOuter.width()) / 2,
                 outer.y() + (outer.height() - dialogOuter.height()) / 2);
}

QStringList UserInfoLines() {
    QStringList lines;
    const GrowList<UserEntry>* list = State.UserList.get();
    if (list == nullptr) return lines;
    // Walked from the end, each line going on top, so the lines come out in roster
    // order. The number counts the users above and at the entry; every entry with
    // status -1 counts as a separator, also one that a peer announced.
    int32_t users = 0;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const UserEntry* entry = list->GetAt(i);
        if (entry != nullptr && entry->Status != SeparatorStatus) ++users;
    }
    for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
        const UserEntry* entry = list->GetAt(i);
        if (entry == nullptr || entry->Status == SeparatorStatus) continue;
        const QString line = QString::number(users) + QStringLiteral(". ") +
                             Converted(entry->Name) + QStringLiteral(" (") +
                             QString::fromStdString(entry->Address) + QStringLiteral(") ") +
                             StatusText(entry->Status) + QStringLiteral(". ") +
                             QString::fromStdString(entry->System) + QStringLiteral(" (") +
                             Converted(entry->Info) + QStringLiteral(")");
        lines.prepend(line);
        --users;
    }
    return lines;
}

TInfoDlg::TInfoDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("InfoDlg"));
    setWindowTitle(QStringLiteral("Full User Info"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    setFont(font);
    InfoMemo = new QPlainTextEdit(this);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    InfoMemo->setReadOnly(true);
    InfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(InfoMemo);
    setFixedSize(428, 187);
    PlaceOverOwner(this, owner);
}
