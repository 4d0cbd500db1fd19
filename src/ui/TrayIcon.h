#pragma once

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

class QMenu;
class QTimer;
class QDBusServiceWatcher;

// The notification-area icon with the properties the program uses. It keeps its
// state whether or not a tray host exists, so the program behaves the same with
// and without one. While the icon is active it watches for a tray host to come
// (back): a StatusNotifierWatcher appearing on the session bus, or, on X11, a
// system tray manager announcing itself; HostRestart is then emitted.
class TrayIcon : public QObject {
    Q_OBJECT

  public:
    static constexpr int DefaultInterval = 150;  // ms between two animation frames

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // True while the icon is meant to be in the notification area.
    bool Active() const { return active_; }
    void SetActive(bool active);
    // While false the icon ignores the mouse: no menu, no double click.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The still image, shown while not animated.
    QIcon Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);
    // The animation frames, shown in order and then from the first again.
    QList<QIcon> Icons() const { return icons_; }
    void SetIcons(const QList<QIcon>& icons);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    // True while the frames are shown in turn. Setting it again changes nothing.
    bool Animated() const { return animated_; }
    void SetAnimated(bool animated);
    // The tool tip.
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return menu_; }

    // The frame on show: -1 for the still image, else an index into Icons.
    int CurrentFrame() const { return frame_; }
    // True when a tray host shows the icon at this moment.
    bool Shown() const;
    // True when the desktop has a notification area at all.
    static bool HostAvailable();
    // Tests on a platform without a tray decide the answer; nullopt asks the desktop.
    static void SetHostAvailableForTesting(std::optional<bool> available);

  signals:
    // The component's OnDblClick: the icon was double-clicked (or, on a host that
    // reports single activations only, activated) while enabled.
    void DblClick();
    // A tray host has appeared after the icon was activated.
    void HostRestart();

  public:
  private:
    void ShowCurrentImage();
    void NextFrame();
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void HostRegistered();
    void HostUnregistered();
    void TrayManagerAnnounced();
    bool StatusNotifierHostPresent() const;

    // Sees the X events of the application for the tray manager's announcement.
    class TrayManagerFilter final : public QAbstractNativeEventFilter {
      public:
        explicit TrayManagerFilter(TrayIcon& tray);
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

      private:
        TrayIcon& tray_;
        void* connection_ = nullptr;
        int screen_ = 0;
    };

    bool active_ = false;
    bool enabled_ = false;
    bool animated_ = false;
    int interval_ = DefaultInterval;
    int frame_ = -1;
    QIcon icon_;
    QList<QIcon> icons_;
    QString hint_;
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer* frameTimer_ = nullptr;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::unique_ptr<TrayManagerFilter> filter_;
    // Whether a StatusNotifier watcher is on the bus, as last seen, so that one
    // watcher coming up emits HostRestart once.
    bool hostPresent_ = false;
    // Set when the icon is served over D-Bus, whose hosts report a single activation
    // and never a double click.
    bool statusNotifier_ = false;
};
