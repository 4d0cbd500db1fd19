#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "net/Receiver.h"
#include "net/Sending.h"
#include "ui/core/WindowView.h"

class QListWidget;
class QLineEdit;
class QPushButton;
class QTimer;
class QMenu;
class QAction;
class QSessionManager;
class MessagePane;
class TrayIcon;

// The main window: the roster on the left, the message pane on the right, the
// input line and the two send buttons at the bottom, the discovery timer, the
// context menu, the tray icon and the tray menu. Controls keep their layout names
// as object names. The window holds the layout and the handlers; what a handler
// decides lives in plain C++ over ChatView and WindowView (net/Roster, net/Sending,
// ui/core/IncomingMessage, ui/core/Alerts, ui/core/TrayRules).
class TMainForm : public QWidget, public WindowView {
    Q_OBJECT

  public:
    // Builds the controls from the layout and applies the size and the colours.
    TMainForm();
    ~TMainForm() override;

    // Life cycle.
    void VostelFormCreate();
    void VostelFormShow();
    // True when the close may go on.
    bool VostelFormCloseQuery();
    // False when the settings could not be written; the window then stays open.
    bool VostelFormClose();
    void VostelFormDestroy();
    // The desktop session asks whether it may end: clears Everlasting and
    // ConfirmQuit and answers with the close query's verdict.
    bool QueryEndSession();
    // The session is ending for good: stop the thread, close the log, write nothing.
    void EndSession();
    bool IsCreateDone() const { return CreateDone; }

    // Caption, status and names.
    void UpdateCaption();
    void StatusOnlineClick();
    void StatusAwayClick();
    void StatusDNDClick();
    void PopupMenu1Popup();
    void ChangeUsername1Click();
    void ChangeUsername2Click();
    void MessageClear1Click();
    void About1Click();
    void Info1Click();

    // Keys of the window and of the input line; true when the key was used.
    bool VostelFormKeyDown(int key, Qt::KeyboardModifiers shift);
    bool Edit1KeyDown(int key, Qt::KeyboardModifiers shift);

    // Discovery and sending.
    // The roster's hint follows the pointer: the address of the row under it.
    void ListBox1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void SearchTimer();
    void SendMessageClick1();
    void SendMessageClick2();
    void SendMessageClick(SendMode mode);

    // Tray and activation.
    void OnActivate();
    void OnMinimize();
    void TrayRestore1Click();
    void TrayComp1DblClick();
    void TrayExit1Click();
    void TaskbarCreated();

    // The application-level hook for the receiver thread's events; true when handled.
    bool HandleAppMessage(QEvent* event);
    // One slice of the receiver's queue (see kHandOverSlice); wakes itself again
    // when items remain.
    void DrainHandOver();
    // One item the receiver thread handed over, as its single event would be.
    void HandleReceived(ReceiverSink::Item& item);

    // ChatView: what the roster, refresh and sending reach the window through.
    void ShowLine(const std::string& name, const std::string& text,
                  const std::string& addressee) override;
    void InsertRosterRow(int32_t index, const std::string& windowText) override;
    void DeleteRosterRow(int32_t index) override;
    bool IsRosterRowSelected(int32_t index) const override;
    int32_t SelectedRosterRowCount() const override;
    void UpdateTrayHint(int32_t count) override;

    // WindowView: the tray icon and the window operations the rules call for.
    void SetTrayActive(bool active) override;
    void SetTrayEnabled(bool enabled) override;
    void SetTrayAnimated(bool animated) override;
    void SetTrayHint(const std::string& hint) override;
    bool TrayHostAvailable() const override;
    bool ApplicationActive() const override;
    bool WindowMinimized() const override;
    void ShowAppWindow(int how) override;
    void SetForegroundWindow() override;

    // Log file.
    void OpenLogFile();
    void CloseLogFile();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Controls, named as in the layout and found by those object names from outside.
    QListWidget* ListBox1 = nullptr;
    MessagePane* Memo1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Send&All", the default button
    QPushButton* Button2 = nullptr;  // "&SendTo"
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* TrayPopupMenu1 = nullptr;
    TrayIcon* TrayComp1 = nullptr;

    // Items of the menus.
    QAction* RefreshUserlist1 = nullptr;
    QAction* ClearMessages1 = nullptr;
    QMenu* Status1 = nullptr;
    QAction* StatusOnline = nullptr;
    QAction* StatusAway = nullptr;
    QAction* StatusDND = nullptr;
    QMenu* ChangeUsername = nullptr;
    QAction* ChangeUsername1 = nullptr;
    QAction* ChangeUsername2 = nullptr;
    QAction* Info1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Restore1 = nullptr;
    QMenu* Status2 = nullptr;
    QAction* Status2Online = nullptr;
    QAction* Status2Away = nullptr;
    QAction* Status2DND = nullptr;
    QAction* Exit1 = nullptr;

    void BuildControls();
    void BuildMenus();
    void ApplyGeometryAndColours();
    void PlaceControls();
    void CreateSeparators();

    // Shows the window again where it was when it went to the tray, with its size:
    // a window manager places a window that is mapped anew by its own rules.
    void ShowWhereLeft();

    bool CreateDone = false;
    bool ActivationHooked = false;  // OnActivate runs on activation once created
    QRect LeftGeometry;             // where the window was when it was hidden
    QRect ReturnTo;                 // where it is to be, for a moment after it came back
    bool Closing = false;           // set once a close has been allowed and has completed
};

// The one main window, set before its constructor runs.
TMainForm* MainFormWindow();
