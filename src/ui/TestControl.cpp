/*
 * Runs a file-based command channel for end-to-end tests. A timer on the main thread polls a
 * directory for command files, removes each one it reads, and queues the text to Execute. Execute
 * dispatches on the first word to helpers that send synthetic key and mouse events, select roster
 * rows, trigger actions or window commands, or dump windows, roster, state and pane. Each helper
 * returns an Answer holding the failure reason or the data, and Run writes it to the matching .out
 * file. Commands that need the main window look it up again for each command and fail once it is
 * gone.
 */
#include "ui/TestControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTimer>
#include <functional>
#include <map>

#include "app/ProgramState.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"

namespace {

// The window's controls by their object names, as any code outside it finds them.
template <class T>
T* Control(const TMainForm* form, const char* name) {
    // findChild searches recursively, so a name resolves to the first descendant of type T with
    // that object name, or nullptr if there is none.
    return form->findChild<T*>(QLatin1String(name));
}
QListWidget* RosterList(const TMainForm* form) {
    return Control<QListWidget>(form, "ListBox1");
}

// A default Answer means success with no data, so helpers return {} for a plain "ok".
struct Answer {
    bool Ok = true;
    QString Text;
};

Answer Fail(const QString& why) {
    return {false, why};
}

QWidget* FindWidget(const QString& name) {
    // Searches every widget of the application, not just the main window, so message boxes and
    // other top-level windows can be reached too. With duplicate names, whichever widget
    // allWidgets lists first wins.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == name) return widget;
    }
    return nullptr;
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // sendEvent delivers synchronously, so the target has handled both the press and the release
    // before this returns.
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// The key code a keyboard gives for a character: Latin-1 letters as capitals.
int KeyForCharacter(QChar c) {
    // For example, 'a' gives 0x41 (Qt::Key_A) and 'é' gives 0xC9, while a character above Latin-1
    // gives Key_unknown but still carries its text.
    const int upper = c.toUpper().unicode();
    if (c == QChar(' ')) return Qt::Key_Space;
    return upper < 0x100 ? upper : static_cast<int>(Qt::Key_unknown);
}

Answer TypeText(const QString& object, const QString& text) {
    QWidget* target = FindWidget(object);
    if (target == nullptr) return Fail("no widget " + object);
    // QString iterates UTF-16 units, so a character outside the Basic Multilingual Plane arrives
    // as two event pairs, one per surrogate.
    for (QChar c : text) SendKey(target, KeyForCharacter(c), Qt::NoModifier, QString(c));
    return {};
}

Answer PressKey(const QString& object, const QString& keys) {
    QWidget* target = FindWidget(object);
    if (target == nullptr) return Fail("no widget " + object);
    // Only the first combination of the sequence is sent, so "Ctrl+Return, X" sends just
    // Ctrl+Return. PortableText expects English key names such as "Ctrl".
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    if (sequence.isEmpty()) return Fail("unknown keys " + keys);
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // The text mirrors what a keyboard would produce. Control or Alt combinations and keys outside
    // printable ASCII (other than Return, Enter and Escape) carry no text.
    QString text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        text = QStringLiteral("\r");
    } else if (key == Qt::Key_Escape) {
        text = QStringLiteral("\x1b");
    } else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde &&
               !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c(key);
        // Key codes for letters are capitals, so without Shift the text is lower-cased: "A" sends
        // 'a' and "Shift+A" sends 'A'. Other characters are unchanged by toLower.
        text = (modifiers & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    SendKey(target, key, modifiers, text);
    return {};
}

Answer Click(const QString& object) {
    auto* button = qobject_cast<QAbstractButton*>(FindWidget(object));
    if (button == nullptr) return Fail("no button " + object);
    // The press and release land at the centre of the button in its own coordinates, with the left
    // button down on the press and no button on the release.
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
    return {};
}

Answer Select(TMainForm* form, const QStringList& rows) {
    // Clearing first means only the named rows end up selected, whatever was selected before.
    RosterList(form)->clearSelection();
    int matched = 0;
    for (int i = 0; i < RosterList(form)->count(); ++i) {
        QListWidgetItem* item = RosterList(form)->item(i);
        if (rows.contains(item->text())) {
            item->setSelected(true);
            ++matched;
        }
    }
    // Success means the count of selected items equals the number of names given. Rows that
    // matched stay selected even when the command fails.
    if (matched != rows.size()) return Fail("some rows are not listed");
    return {};
}

Answer Trigger(TMainForm* form, const QString& name) {
    // Actions are looked up first. A disabled action fails instead of doing nothing, and only when
    // no action has the name is the fixed table of window methods consulted.
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action->objectName() == name) {
            if (!action->isEnabled()) return Fail(name + " is disabled");
            action->trigger();
            return {};
        }
    }
    // The table is built once, on first use; its lambdas call the TMainForm methods directly.
    static const std::map<QString, std::function<void(TMainForm*)>> kCommands = {
        {"SearchTimer", [](TMainForm* f) { f->SearchTimer(); }},
        {"SendMessageClick1", [](TMainForm* f) { f->SendMessageClick1(); }},
        {"SendMessageClick2", [](TMainForm* f) { f->SendMessageClick2(); }},
        {"StatusOnlineClick", [](TMainForm* f) { f->StatusOnlineClick(); }},
        {"StatusAwayClick", [](TMainForm* f) { f->StatusAwayClick(); }},
        {"StatusDNDClick", [](TMainForm* f) { f->StatusDNDClick(); }},
    };
    const auto command = kCommands.find(name);
    if (command == kCommands.end()) return Fail("no action or command " + name);
    command->second(form);
    return {};
}

Answer Hint(TMainForm* form, int row) {
    QListWidget* list = RosterList(form);
    QPoint at;
    // A negative row aims 4 pixels below the last item's bottom, at x 5. For example, a last item
    // whose bottom is 59 gives y 63, and an empty list gives y 4. The command fails when that
    // point falls outside the viewport.
    if (row >= 0) {
        if (row >= list->count()) return Fail("no such row");
        at = list->visualItemRect(list->item(row)).center();
    } else {
        const int last = list->count() - 1;
        at = QPoint(5, last >= 0 ? list->visualItemRect(list->item(last)).bottom() + 4 : 4);
        if (at.y() >= list->viewport()->height()) return Fail("no room below the last row");
    }
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    // The answer is whatever toolTip the list holds once the synchronous move has been handled.
    return {true, list->toolTip()};
}

Answer Roster(TMainForm* form) {
    QString out;
    for (int i = 0; i < RosterList(form)->count(); ++i) {
        // Roster rows are paired with State.UserList by index. When there is no list or no entry,
        // each of the three fields prints as "?".
        const UserEntry* entry = State.UserList ? State.UserList->GetAt(i) : nullptr;
        const QListWidgetItem* item = RosterList(form)->item(i);
        out += item->text() + '\t';
        if (entry != nullptr) {
            out += QString::fromStdString(entry->Address) + '\t' + QString::number(entry->Status) +
                   '\t' + QString::number(entry->LastSeen);
        } else {
            out += "?\t?\t?";
        }
        // Each line holds the row text, address, status, last seen, then "selected" or "-",
        // separated by tabs.
        out += QString('\t') + (item->isSelected() ? "selected" : "-") + '\n';
    }
    return {true, out};
}

Answer StateDump(TMainForm* form) {
    QString out;
    // RefreshCount and Status are read through load(); the other fields are read directly.
    out += "RefreshCount=" + QString::number(State.RefreshCount.load()) + '\n';
    out += "OnlineCount=" + QString::number(State.OnlineCount) + '\n';
    out += "Status=" + QString::number(State.Status.load()) + '\n';
    out += "HistoryCursor=" + QString::number(State.HistoryCursor) + '\n';
    out +=
        "History=" + QString::number(State.SentHistory ? State.SentHistory->GetCount() : 0) + '\n';
    out += "Input=" + Control<QLineEdit>(form, "Edit1")->text() + '\n';
    const QWidget* focus = QApplication::focusWidget();
    out += "Focus=" + (focus ? focus->objectName() : QString()) + '\n';
    return {true, out};
}

Answer Pane(TMainForm* form) {
    QString out;
    // Line(0) is the newest, so the output runs newest first.
    for (int i = 0; i < Control<MessagePane>(form, "Memo1")->LineCount(); ++i)
        out += Control<MessagePane>(form, "Memo1")->Line(i) + '\n';
    return {true, out};
}

Answer Windows() {
    QString out;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        out += QString::fromLatin1(widget->metaObject()->className()) + '\t' +
               widget->objectName() + '\t' + widget->windowTitle() + '\t';
        // Message boxes add their text as the fourth field; for other windows that field stays
        // empty.
        if (const auto* box = qobject_cast<QMessageBox*>(widget)) out += box->text();
        out += '\n';
    }
    return {true, out};
}

Answer Dismiss() {
    int closed = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        // A box with an OK button is closed by clicking it, as a user would. Others, such as a
        // Yes/No question, are accepted directly, and both cases count towards the reply.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->accept();
        }
        ++closed;
    }
    return {true, QString::number(closed)};
}

Answer Execute(const QString& line) {
    // section(' ', 0, 0) takes the first word and section(' ', 1) takes everything after the first
    // space. So "type Edit1 hello world" types "hello world" into Edit1.
    const QString command = line.section(' ', 0, 0);
    const QString rest = line.section(' ', 1);
    if (command == "ping") return {};
    if (command == "windows") return Windows();
    if (command == "dismiss") return Dismiss();
    if (command == "type") return TypeText(rest.section(' ', 0, 0), rest.section(' ', 1));
    if (command == "key") return PressKey(rest.section(' ', 0, 0), rest.section(' ', 1));
    if (command == "click") return Click(rest);

    // The commands above work without the main window; the ones below need it.
    TMainForm* form = MainFormWindow();
    if (form == nullptr) return Fail("no main window");
    if (command == "select") return Select(form, rest.split(' ', Qt::SkipEmptyParts));
    if (command == "trigger") return Trigger(form, rest);
    // toInt gives 0 for input that is not a number, so a missing row hovers over row 0.
    if (command == "hint") return Hint(form, rest.toInt());
    if (command == "roster") return Roster(form);
    if (command == "state") return StateDump(form);
    if (command == "pane") return Pane(form);
    if (command == "close") {
        // close() goes through the window's normal close handling.
        form->close();
        return {};
    }
    return Fail("unknown command " + command);
}

// Polls the directory and runs each command from the event queue, not from the
// poll itself: Qt does not fire a timer again while its own handler runs, so a
// command that opens a modal box (answered when the box closes) would otherwise
// stop the channel. The box's own loop goes on polling and running.
class TestControlChannel final : public QObject {
  public:
    TestControlChannel(const QString& directory, QObject* parent)
        : QObject(parent), Directory(directory) {
        // The timer and Directory are members, so polling stops when the channel is destroyed with
        // the application object.
        connect(&Poll, &QTimer::timeout, this, [this] { TakeCommands(); });
        Poll.start(20);
    }

  private:
    void TakeCommands() {
        // Files run in text order of their names, so "10.cmd" sorts before "9.cmd"; sequence
        // numbers need equal widths to run in numeric order.
        const QStringList names = Directory.entryList({"*.cmd"}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QFile file(Directory.filePath(name));
            // A file that cannot be opened or removed is skipped and tried again at the next poll.
            // Removing it before queuing keeps a command from running twice.
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString line = QString::fromUtf8(file.readAll()).trimmed();
            file.close();
            if (!file.remove()) continue;
            QMetaObject::invokeMethod(
                this, [this, name, line] { Run(name.chopped(4), line); }, Qt::QueuedConnection);
        }
    }

    void Run(const QString& base, const QString& line) {
        const Answer answer = Execute(line);
        QSaveFile out(Directory.filePath(base + ".out"));
        if (!out.open(QIODevice::WriteOnly)) return;
        // On failure, the first line holds the reason and no data follows it.
        const QString head = answer.Ok ? QStringLiteral("ok\n") : "error " + answer.Text + '\n';
        out.write(head.toUtf8());
        if (answer.Ok) out.write(answer.Text.toUtf8());
        // QSaveFile writes to a temporary file and only moves it into place on commit, so the test
        // never reads a partial answer. If the open fails, no answer is written.
        out.commit();
    }

    QDir Directory;
    QTimer Poll;
};

}  // namespace

void StartTestControl() {
    // An empty variable or a directory that does not exist leaves the channel off. Otherwise the
    // channel is parented to the application object and lives as long as it does.
    const QString directory = qEnvironmentVariable("VOSTEL_TEST_CONTROL");
    if (directory.isEmpty() || !QDir(directory).exists()) return;
    new TestControlChannel(directory, QCoreApplication::instance());
}
