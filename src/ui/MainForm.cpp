#include "ui/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "config/Settings.h"
#include "net/Receiver.h"
#include "platform/WinError.h"
#include "ui/AppEvents.h"
#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"

namespace {

TMainForm* gMainForm = nullptr;
PostingReceiverSink gReceiverSink;

}  // namespace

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
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setToolTip(QStringLiteral("List of users"));
    Memo1 = new MessagePane(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(512);
    Button2 = new QPushButton(QStringLiteral("&SendTo"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Send&All"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    TrayComp1 = new TrayIcon(this);
    TrayComp1->setObjectName(QStringLiteral("TrayComp1"));
    connect(Timer1, &QTimer::timeout, this, [this] { SearchTimer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { SendMessageClick1(); });
    connect(Button2, &QPushButton::clicked, this, [this] { SendMessageClick2(); });
}

void TMainForm::BuildMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    TrayPopupMenu1 = new QMenu(this);
    TrayPopupMenu1->setObjectName(QStringLiteral("TrayPopupMenu1"));
    TrayComp1->SetPopupMenu(TrayPopupMenu1);
    TrayComp1->OnDblClick = [this] { TrayComp1DblClick(); };
}

void TMainForm::ApplyGeometryAndColours() {
    resize(State.cx, State.cy);
    PlaceControls();
}

void TMainForm::PlaceControls() {
    ListBox1->setGeometry(10, 10, 140, height() - 55);
    Memo1->setGeometry(165, 10, width() - 175, height() - 55);
    Edit1->setGeometry(165, height() - 34, width() - 175, 24);
    Button2->setGeometry(10, height() - 34, 60, 25);
    Button1->setGeometry(90, height() - 34, 60, 25);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void TMainForm::VostelFormCreate() {
    CreateDone = false;
    if (!StartReceiverThread(gReceiverSink)) {
        ErrorBox(FormatResText(20, GetLastError()));
        return;
    }
    State.ThreadStarted = true;
    // The application hooks: the receiver's events, activation and minimising.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) OnActivate();
            });
    UpdateCaption();
    Memo1->InsertLine(QString::fromStdString(LoadResText(71)));
    if (State.OnTop != 0) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (State.ShowScrollBar != 0) Memo1->SetScrollBarShown(true);
    CreateSeparators();
    // An interval of 0 leaves the timer idle; a Qt timer of 0 would fire on every pass.
    Timer1->setInterval(State.IntervalBroadcast * 1000);
    if (State.IntervalBroadcast > 0) Timer1->start();
    TrayStartup();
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
        return Boxes().AskYesNo(LoadResText(72), "Question");
    }
    return true;
}

bool TMainForm::VostelFormClose() {
    Timer1->stop();
    CloseLogFile();
    TrayShutdown();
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
    return QWidget::eventFilter(watched, event);
}

void TMainForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        OnMinimize();
    }
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1Popup();
    PopupMenu1->exec(event->globalPos());
}
