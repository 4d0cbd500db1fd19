/*
 * Wraps a QSystemTrayIcon with a static icon, an optional frame animation driven by a timer, a
 * hint, and a popup menu that is attached only while enabled. It also watches for tray hosts
 * coming and going. On xcb, a native event filter reacts to tray manager announcements, and on the
 * session bus a watcher follows the StatusNotifier watcher service. Either path emits HostRestart
 * while the icon is active, so the owner can show it again. Activations become DblClick depending
 * on whether a StatusNotifier host was present at construction.
 */
#include "ui/TrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

#include "platform/X11Tray.h"

namespace {

// This is the bus name the watcher tracks, and the name whose presence decides whether
// StatusNotifier click handling applies.
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

}  // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
    frameTimer_ = new QTimer(this);
    frameTimer_->setInterval(interval_);
    connect(frameTimer_, &QTimer::timeout, this, [this] { NextFrame(); });
    // Only the xcb platform gets the native filter; on other platforms no X11 announcements are
    // watched.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        filter_ = std::make_unique<TrayManagerFilter>(*this);
        QCoreApplication::instance()->installNativeEventFilter(filter_.get());
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        watcher_ = new QDBusServiceWatcher(
            kWatcherService, bus,
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
            this);
        connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { HostRegistered(); });
        connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { HostUnregistered(); });
    }
    // Qt serves the icon over D-Bus when a watcher is there as it starts its tray
    // support, which the QSystemTrayIcon above has just done.
    statusNotifier_ = StatusNotifierHostPresent();
}

TrayIcon::~TrayIcon() {
    tray_->hide();
}

bool TrayIcon::StatusNotifierHostPresent() const {
    if (watcher_ == nullptr) return false;
    const QDBusConnectionInterface* bus = watcher_->connection().interface();
    return bus != nullptr && bus->isServiceRegistered(kWatcherService).value();
}

void TrayIcon::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active_) {
        ShowCurrentImage();
        tray_->setToolTip(hint_);
        tray_->setContextMenu(enabled_ ? menu_ : nullptr);
        tray_->show();
        // Records whether a host exists at show time, so a later registration counts as a new host
        // only if none was there before.
        hostPresent_ = StatusNotifierHostPresent();
    } else {
        tray_->hide();
    }
}

void TrayIcon::SetEnabled(bool enabled) {
    enabled_ = enabled;
    tray_->setContextMenu(enabled_ ? menu_ : nullptr);
}

void TrayIcon::SetIcon(const QIcon& icon) {
    icon_ = icon;
    ShowCurrentImage();
}

void TrayIcon::SetIcons(const QList<QIcon>& icons) {
    icons_ = icons;
    // A frame index past the end of the new list resets to the first frame, or to -1 (the static
    // icon) when the list is empty. For example, frame 5 with three new icons becomes 0.
    if (frame_ >= icons_.size()) frame_ = icons_.isEmpty() ? -1 : 0;
    // An animation started without icons sits at frame -1; supplying icons now starts it at frame
    // 0.
    if (animated_ && frame_ < 0 && !icons_.isEmpty()) frame_ = 0;
    ShowCurrentImage();
}

void TrayIcon::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    frameTimer_->setInterval(interval_);
}

void TrayIcon::SetAnimated(bool animated) {
    if (animated == animated_) return;
    animated_ = animated;
    if (animated_) {
        // The timer starts even with no icons; NextFrame does nothing until some arrive.
        frame_ = icons_.isEmpty() ? -1 : 0;
        frameTimer_->start();
    } else {
        frameTimer_->stop();
        frame_ = -1;
    }
    ShowCurrentImage();
}

void TrayIcon::SetHint(const QString& hint) {
    hint_ = hint;
    tray_->setToolTip(hint_);
}

void TrayIcon::SetPopupMenu(QMenu* menu) {
    menu_ = menu;
    tray_->setContextMenu(enabled_ ? menu_ : nullptr);
}

namespace {
std::optional<bool> gHostAvailableForTesting;
}  // namespace

bool TrayIcon::HostAvailable() {
    // A test override, once set, wins over the platform's answer; passing nullopt restores the
    // platform's answer.
    if (gHostAvailableForTesting) return *gHostAvailableForTesting;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetHostAvailableForTesting(std::optional<bool> available) {
    gHostAvailableForTesting = available;
}

bool TrayIcon::Shown() const {
    // Shown needs the icon active, visible and a system tray available right now.
    return active_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::ShowCurrentImage() {
    // A frame index in range shows that icon; -1 or any other value outside the list falls back to
    // icon_.
    const bool framed = frame_ >= 0 && frame_ < icons_.size();
    tray_->setIcon(framed ? icons_.at(frame_) : icon_);
}

void TrayIcon::NextFrame() {
    if (icons_.isEmpty()) return;
    // Frames wrap around: with three icons they run 0, 1, 2, 0, and from -1 the next is 0.
    frame_ = (frame_ + 1) % static_cast<int>(icons_.size());
    ShowCurrentImage();
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    // While disabled, every activation is ignored.
    if (!enabled_) return;
    // A StatusNotifier host reports a left click as one activation and has no
    // double click; that activation is the host's way of asking for the window.
    const bool wanted = reason == QSystemTrayIcon::DoubleClick ||
                        (statusNotifier_ && reason == QSystemTrayIcon::Trigger);
    if (wanted) emit DblClick();
}

void TrayIcon::HostRegistered() {
    const bool wasPresent = hostPresent_;
    hostPresent_ = true;
    // Emits only on a change from absent to present while active; a repeated registration does
    // nothing.
    if (active_ && !wasPresent) emit HostRestart();
}

void TrayIcon::HostUnregistered() {
    hostPresent_ = false;
}

void TrayIcon::TrayManagerAnnounced() {
    // Unlike bus registrations, each X11 announcement emits while active, without presence
    // tracking.
    if (active_) emit HostRestart();
}

TrayIcon::TrayManagerFilter::TrayManagerFilter(TrayIcon& tray) : tray_(tray) {
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        connection_ = x11->connection();
    }
    screen_ = ScreenOfDisplay(qgetenv("DISPLAY").constData());
}

bool TrayIcon::TrayManagerFilter::nativeEventFilter(const QByteArray& type, void* message,
                                                    qintptr*) {
    // Returning false never consumes the event, so Qt still handles the announcement itself.
    if (type == "xcb_generic_event_t" && IsTrayManagerAnnouncement(connection_, message, screen_)) {
        // Qt learns of the new manager from the same event; the icon is added once
        // that has been handled.
        QMetaObject::invokeMethod(
            &tray_, [this] { tray_.TrayManagerAnnounced(); }, Qt::QueuedConnection);
    }
    return false;
}
