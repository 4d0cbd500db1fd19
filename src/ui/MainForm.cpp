#include "ui/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <vector>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "config/Settings.h"
#include "net/Receiver.h"
#include "platform/WinError.h"
#include "ui/AppEvents.h"
#include "ui/KeyLetters.h"
#include "ui/MainFormTray.h"
#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"
#include "ui/core/TrayRules.h"
#include "ui/core/WindowFit.h"

namespace {

TMainForm* gMainForm = nullptr;
PostingReceiverSink gReceiverSink;

// Receiver results handled per wake-up before the loop gets its turn again: at
// most this much time, taken a few items at a time, so that input and painting
// never wait much longer than one slice.
constexpr auto kHandOverSlice = std::chrono::milliseconds(8);
constexpr size_t kHandOverStep = 16;

constexpr int kLayoutClientWidth = 475;
constexpr int kLayoutClientHeight = 260;
constexpr int kMinOuterWidth = 409;
constexpr int kMinOuterHeight = 140;
constexpr int kListItemHeight = 16;

constexpr int kAnchorLeft = 1;
constexpr int kAnchorTop = 2;
constexpr int kAnchorRight = 4;
constexpr int kAnchorBottom = 8;

// Colour settings are 0x00BBGGRR; the top byte is not used.
QColor FromColourValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
                  static_cast<int>((value >> 16) & 0xff));
}

void SetTextColours(QWidget* control, uint32_t text, uint32_t background) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, FromColourValue(text));
    palette.setColor(QPalette::Base, FromColourValue(background));
    control->setPalette(palette);
}

// An edge anchored on both sides stretches with the window; one anchored only on
// the far side moves with it.
int AnchoredStart(int start, bool nearEdge, bool farEdge, int growth) {
    return (farEdge && !nearEdge) ? start + growth : start;
}
int AnchoredLength(int length, bool nearEdge, bool farEdge, int growth) {
    return (nearEdge && farEdge) ? std::max(0, length + growth) : length;
}

QRect AnchoredRect(const QRect& layout, int anchors, const QSize& client) {
    const int growX = client.width() - kLayoutClientWidth;
    const int growY = client.height() - kLayoutClientHeight;
    const bool left = anchors & kAnchorLeft, right = anchors & kAnchorRight;
    const bool top = anchors & kAnchorTop, bottom = anchors & kAnchorBottom;
    return QRect(AnchoredStart(layout.x(), left, right, growX),
                 AnchoredStart(layout.y(), top, bottom, growY),
                 AnchoredLength(layout.width(), left, right, growX),
                 AnchoredLength(layout.height(), top, bottom, growY));
}

// The roster's rows are 16 pixels high whatever the font.
class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
    }

  private:
    int height_;
};

// The input line holds one line, as a single-line edit does: text put in with line
// breaks (a pasted paragraph) keeps only what comes before the first break. Line
// feeds would otherwise go out in the message, and carriage returns reach the log.
class SingleLineValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    QValidator::State validate(QString& input, int& pos) const override {
        const auto isBreak = [](QChar c) {
            return c == QLatin1Char('\n') || c == QLatin1Char('\r');
        };
        const auto first = std::find_if(input.cbegin(), input.cend(), isBreak);
        if (first == input.cend()) return Acceptable;
        // What was put in ends at the caret; from its first break on it is dropped.
        const int cut = static_cast<int>(first - input.cbegin());
        if (pos > cut) {
            input.remove(cut, pos - cut);
            pos = cut;
        }
        input.removeIf(isBreak);
        return Acceptable;
    }
};

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

constexpr Qt::KeyboardModifiers kShiftAltCtrl =
    Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

// The window sees every key of its controls before they do. Enter without a
// modifier presses "Send&All" unless a button has the focus, which then takes the
// key itself. Alt+S and Alt+A are the window's keys: the buttons' access keys
// are stopped so that one key press sends once.
class FormKeyPreview : public QObject {
  public:
    FormKeyPreview(TMainForm& form, QLineEdit* edit, QPushButton* sendAll, QPushButton* sendTo)
        : QObject(&form), form_(form), edit_(edit), sendAll_(sendAll), sendTo_(sendTo) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int code = WindowKey(*key);
            if ((key->modifiers() & Qt::AltModifier) && (code == Qt::Key_S || code == Qt::Key_A)) {
                key->accept();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool onButton = watched == sendAll_ || watched == sendTo_;
        if (IsEnter(key->key()) && !(key->modifiers() & kShiftAltCtrl)) {
            if (onButton) return false;
            sendAll_->click();
            return true;
        }
        // The window's keys take a letter key by its Latin letter under any layout.
        const bool used = form_.VostelFormKeyDown(WindowKey(*key), key->modifiers());
        const bool usedByInput =
            watched == edit_ && form_.Edit1KeyDown(key->key(), key->modifiers());
        // A key the window acted on goes no further: the input line would type the
        // letter of Alt+S, and a button would press itself on a modified Enter.
        return used || usedByInput || (onButton && IsEnter(key->key()));
    }

  private:
    TMainForm& form_;
    QLineEdit* edit_;
    QPushButton* sendAll_;
    QPushButton* sendTo_;
};

// The settings give the window's outer size, frame included; the frame is known
// only once the window manager has decorated the window. Whenever it changes, the
// client area gives way so that the outer size, and the minimum outer size, stay.
class OuterSizeKeeper : public QObject {
  public:
    explicit OuterSizeKeeper(TMainForm& form) : QObject(&form), form_(form) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
                Check();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void Check() {
        const QWindow* window = form_.windowHandle();
        if (window == nullptr) return;
        // A window in the tray or minimised may lose its frame for the while; the
        // frame it comes back with is the one it had.
        if (!form_.isVisible() || form_.isMinimized()) return;
        const QMargins margins = window->frameMargins();
        if (margins == applied_ || margins.isNull()) return;
        const int extraWidth = margins.left() + margins.right();
        const int extraHeight = margins.top() + margins.bottom();
        const int grownWidth = extraWidth - (applied_.left() + applied_.right());
        const int grownHeight = extraHeight - (applied_.top() + applied_.bottom());
        applied_ = margins;
        form_.setMinimumSize(std::max(0, kMinOuterWidth - extraWidth),
                             std::max(0, kMinOuterHeight - extraHeight));
        form_.resize(form_.width() - grownWidth, form_.height() - grownHeight);
    }

    TMainForm& form_;
    QMargins applied_;
};

}  // namespace

PostingReceiverSink& ReceiverHandOver() {
    return gReceiverSink;
}

TMainForm* MainFormWindow() {
    return gMainForm;
}

TMainForm::TMainForm() {
    // The window is reachable through the state record before its controls exist,
    // as the caption and the first refresh need it.
    gMainForm = this;
    State.MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vostel"));
    BuildControls();
    BuildMenus();
    ApplyGeometryAndColours();
}

TMainForm::~TMainForm() {
    VostelFormDestroy();
    qApp->removeEventFilter(this);
    if (gMainForm == this) gMainForm = nullptr;
    if (State.MainForm == this) State.MainForm = nullptr;
}

void TMainForm::BuildControls() {
    // The layout's characters are 14 pixels high (lines of 16, the roster's row
    // height); the face falls back to the desktop's sans.
    QFont layoutFont;
    layoutFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("DejaVu Sans")});
    layoutFont.setStyleHint(QFont::SansSerif);
    layoutFont.setPixelSize(14);
    setFont(layoutFont);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setToolTip(QStringLiteral("List of users"));
    ListBox1->setItemDelegate(new FixedHeightDelegate(kListItemHeight, ListBox1));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setAccessibleName(QStringLiteral("Users"));
    ListBox1->setAccessibleDescription(QStringLiteral("List of users"));
    Memo1 = new MessagePane(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Messages"));
    Memo1->setAccessibleDescription(QStringLiteral("Received and sent messages, newest first"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(512);
    Edit1->setValidator(new SingleLineValidator(Edit1));
    Edit1->setAccessibleName(QStringLiteral("Message"));
    Edit1->setAccessibleDescription(
        QStringLiteral("Type a line; Enter sends it to all, Ctrl+Enter to the selected users"));
    Button2 = new QPushButton(QStringLiteral("&SendTo"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAccessibleName(QStringLiteral("Send to selected users"));
    Button1 = new QPushButton(QStringLiteral("Send&All"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Send to all"));
    // Enter on a focused button presses that button, as on the desktop it came from.
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    TrayComp1 = new TrayIcon(this);
    TrayComp1->setObjectName(QStringLiteral("TrayComp1"));
    connect(Timer1, &QTimer::timeout, this, [this] { SearchTimer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { SendMessageClick1(); });
    connect(Button2, &QPushButton::clicked, this, [this] { SendMessageClick2(); });

    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, ListBox1);
    setTabOrder(ListBox1, Memo1);
    Edit1->setFocus();

    auto* preview = new FormKeyPreview(*this, Edit1, Button1, Button2);
    for (QWidget* control :
         std::initializer_list<QWidget*>{Edit1, Button1, Button2, ListBox1, Memo1}) {
        control->installEventFilter(preview);
    }
    installEventFilter(new OuterSizeKeeper(*this));
}

namespace {

QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

QMenu* AddSubmenu(QMenu* menu, const char* name, const char* caption) {
    QMenu* submenu = menu->addMenu(QString::fromUtf8(caption));
    submenu->setObjectName(QString::fromUtf8(name));
    submenu->menuAction()->setObjectName(QString::fromUtf8(name));
    return submenu;
}

void AddSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromUtf8(name));
}

}  // namespace

void TMainForm::BuildMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    RefreshUserlist1 = AddItem(PopupMenu1, "RefreshUserlist1", "&Refresh Userlist");
    ClearMessages1 = AddItem(PopupMenu1, "ClearMessages1", "&Clear Messages");
    Status1 = AddSubmenu(PopupMenu1, "Status1", "&Status");
    StatusOnline = AddItem(Status1, "StatusOnline", "&Online");
    StatusAway = AddItem(Status1, "StatusAway", "&Away");
    StatusDND = AddItem(Status1, "StatusDND", "&DND (Do not Disturb)");
    ChangeUsername = AddSubmenu(PopupMenu1, "ChangeUsername", "Change &username");
    ChangeUsername1 = AddItem(ChangeUsername, "ChangeUsername1", "");
    ChangeUsername2 = AddItem(ChangeUsername, "ChangeUsername2", "");
    // Enabled by the menu's opening once a second name is configured.
    ChangeUsername->menuAction()->setEnabled(false);
    AddSeparator(PopupMenu1, "N3");
    Info1 = AddItem(PopupMenu1, "Info1", "&Info...");
    AddSeparator(PopupMenu1, "N2");
    About1 = AddItem(PopupMenu1, "About1", "&About...");

    TrayPopupMenu1 = new QMenu(this);
    TrayPopupMenu1->setObjectName(QStringLiteral("TrayPopupMenu1"));
    Restore1 = AddItem(TrayPopupMenu1, "Restore1", "&Restore");
    Status2 = AddSubmenu(TrayPopupMenu1, "Status2", "&Status");
    Status2Online = AddItem(Status2, "Status2Online", "&Online");
    Status2Away = AddItem(Status2, "Status2Away", "&Away");
    Status2DND = AddItem(Status2, "Status2DND", "&DND (Do not Disturb)");
    AddSeparator(TrayPopupMenu1, "N1");
    Exit1 = AddItem(TrayPopupMenu1, "Exit1", "&Exit");

    connect(RefreshUserlist1, &QAction::triggered, this, [this] { SearchTimer(); });
    connect(ClearMessages1, &QAction::triggered, this, [this] { MessageClear1Click(); });
    for (QAction* item : {StatusOnline, Status2Online}) {
        connect(item, &QAction::triggered, this, [this] { StatusOnlineClick(); });
    }
    for (QAction* item : {StatusAway, Status2Away}) {
        connect(item, &QAction::triggered, this, [this] { StatusAwayClick(); });
    }
    for (QAction* item : {StatusDND, Status2DND}) {
        connect(item, &QAction::triggered, this, [this] { StatusDNDClick(); });
    }
    connect(ChangeUsername1, &QAction::triggered, this, [this] { ChangeUsername1Click(); });
    connect(ChangeUsername2, &QAction::triggered, this, [this] { ChangeUsername2Click(); });
    connect(Info1, &QAction::triggered, this, [this] { Info1Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
    connect(Restore1, &QAction::triggered, this, [this] { TrayRestore1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { TrayExit1Click(); });

    TrayComp1->SetPopupMenu(TrayPopupMenu1);
    connect(TrayComp1, &TrayIcon::DblClick, this, &TMainForm::TrayComp1DblClick);
    // A tray host's return stands for the shell's "TaskbarCreated".
    connect(TrayComp1, &TrayIcon::HostRestart, this, &TMainForm::TaskbarCreated);
    BuildTrayParts(*this, *TrayComp1);
}

void TMainForm::ApplyGeometryAndColours() {
    // Only the size is taken from the settings: the window opens where the system
    // puts new windows, so x and y merely record where it was last. Until the
    // window manager's frame is known the outer size is the client size.
    // A size the screen cannot show is cut to the screen's area for windows.
    setMinimumSize(kMinOuterWidth, kMinOuterHeight);
    const QSize area = screen() != nullptr ? screen()->availableGeometry().size() : QSize();
    const WindowSize fit = FitWindowSize({State.cx, State.cy}, {area.width(), area.height()},
                                         {kMinOuterWidth, kMinOuterHeight});
    resize(fit.Width, fit.Height);

    const QColor dialogFG = FromColourValue(State.DialogFG);
    QPalette form = palette();
    form.setColor(QPalette::Window, FromColourValue(State.DialogBG));
    form.setColor(QPalette::WindowText, dialogFG);
    setPalette(form);
    setAutoFillBackground(true);
    // The buttons take the window's text colour; their faces keep the system colour.
    for (QPushButton* button : {Button1, Button2}) {
        QPalette face = button->palette();
        face.setColor(QPalette::ButtonText, dialogFG);
        button->setPalette(face);
    }
    SetTextColours(ListBox1, State.UsersFG, State.UsersBG);
    SetTextColours(Edit1, State.MessageFG, State.MessageBG);
    Memo1->SetColours(FromColourValue(State.MessagesFG), FromColourValue(State.MessagesBG));
    PlaceControls();
}

void TMainForm::PlaceControls() {
    // Position and size in the layout's 475 x 260 client area, and the edges that
    // keep their distance from the window's edges.
    const struct {
        QWidget* control;
        QRect layout;
        int anchors;
    } placements[] = {
        {ListBox1, QRect(10, 10, 140, 205), kAnchorLeft | kAnchorTop | kAnchorBottom},
        {Memo1, QRect(165, 10, 300, 205), kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom},
        {Edit1, QRect(165, 226, 300, 24), kAnchorLeft | kAnchorRight | kAnchorBottom},
        {Button2, QRect(10, 226, 60, 25), kAnchorLeft | kAnchorBottom},
        {Button1, QRect(90, 226, 60, 25), kAnchorLeft | kAnchorBottom},
    };
    for (const auto& placement : placements) {
        placement.control->setGeometry(AnchoredRect(placement.layout, placement.anchors, size()));
    }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TMainForm::VostelFormCreate() {
    CreateDone = false;
    if (!StartReceiverThread(gReceiverSink)) {
        ErrorBox(FormatResText(TextId::CreateThreadError, GetLastError()));
        return;
    }
    State.ThreadStarted = true;
    // The application hooks: the receiver's events, activation and minimising.
    // The program counts as activated when its main window becomes the active
    // window, as the user sees it: Qt already counts the application active while
    // only the tray menu is open, and would not report the window's return.
    qApp->installEventFilter(this);
    ActivationHooked = true;
    UpdateCaption();
    Memo1->InsertLine(QString::fromStdString(LoadResText(TextId::Banner)));
    if (State.OnTop != 0) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (State.ShowScrollBar != 0) Memo1->SetScrollBarShown(true);
    CreateSeparators();
    // An interval of 0 leaves the timer idle; a Qt timer of 0 would fire on every pass.
    // Intervals beyond the timer's range (about 24 days) wait as long as it can.
    const int64_t intervalMs = int64_t{State.IntervalBroadcast} * 1000;
    Timer1->setInterval(static_cast<int>(std::min<int64_t>(intervalMs, INT32_MAX)));
    if (State.IntervalBroadcast > 0) Timer1->start();
    ::TrayStartup(*this);
    if (State.EnableLog != 0) OpenLogFile();
    State.TaskbarCreatedMsg = static_cast<uint32_t>(QEvent::registerEventType());
    SearchTimer();
    CreateDone = true;
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    VostelFormShow();
}

void TMainForm::VostelFormShow() {
    if (!CreateDone) QTimer::singleShot(0, this, [this] { close(); });
}

bool TMainForm::VostelFormCloseQuery() {
    if (State.Everlasting != 0) return false;
    if (State.ConfirmQuit != 0) {
        return Boxes().AskYesNo(LoadResText(TextId::ConfirmExit), "Question");
    }
    return true;
}

bool TMainForm::VostelFormClose() {
    Timer1->stop();
    CloseLogFile();
    ::TrayShutdown(*this);
    const QRect frame = frameGeometry();
    WindowBounds bounds{frame.x(), frame.y(), frame.width(), frame.height()};
    try {
        WriteSettings(bounds);
    } catch (const SettingsWriteError& error) {
        Boxes().ShowMessage(error.what(), "Vostel");
        return false;
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Closing) {
        event->accept();
        return;
    }
    if (!VostelFormCloseQuery() || !VostelFormClose()) {
        event->ignore();
        return;
    }
    Closing = true;
    event->accept();
    QCoreApplication::exit(0);
}

void TMainForm::VostelFormDestroy() {
    if (State.ThreadStarted) {
        StopReceiverThread();
        State.ThreadStarted = false;
        // What the thread left for the window is not shown any more.
        std::vector<ReceiverSink::Item> rest;
        while (gReceiverSink.Queue().Take(rest, kHandOverCapacity)) rest.clear();
    }
}

void TMainForm::DrainHandOver() {
    const auto start = std::chrono::steady_clock::now();
    std::vector<ReceiverSink::Item> items;
    items.reserve(kHandOverStep);
    bool more = true;
    while (more) {
        more = gReceiverSink.Queue().Take(items, kHandOverStep);
        for (ReceiverSink::Item& item : items) HandleReceived(item);
        items.clear();
        if (more && std::chrono::steady_clock::now() - start >= kHandOverSlice) {
            // The rest waits for the loop's next pass: events posted while Qt
            // delivers posted events are delivered only on the following pass.
            gReceiverSink.Rewake();
            return;
        }
    }
}

bool TMainForm::QueryEndSession() {
    State.Everlasting = 0;
    State.ConfirmQuit = 0;
    return VostelFormCloseQuery();
}

void TMainForm::EndSession() {
    // The session is going away: nothing is written, the thread still stops in order.
    Timer1->stop();
    VostelFormDestroy();
    CloseLogFile();
    Closing = true;
    QCoreApplication::exit(0);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    const int type = static_cast<int>(event->type());
    if (type == UM_USER_ID || type == UM_USER_MSG || type == UM_USER_TO_MSG) {
        HandleAppMessage(event);
        return true;
    }
    if (event->type() == HandOverEventType()) {
        DrainHandOver();
        return true;
    }
    // The desktop session manager's order to end reaches the application as a Quit,
    // which would close the window through its close handler and so write the
    // settings; the session's end writes nothing.
    if (watched == qApp && event->type() == QEvent::Quit) {
        EndSession();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        OnMinimize();
    }
    if (event->type() == QEvent::ActivationChange && ActivationHooked && isActiveWindow()) {
        OnActivate();
    }
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1Popup();
    PopupMenu1->exec(event->globalPos());
}
