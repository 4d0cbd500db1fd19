#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QMenu;

// The notification-area icon with the properties the program uses. It keeps its
// state whether or not a tray host exists.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);

    bool Active() const { return active_; }
    void SetActive(bool active);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Animated() const { return animated_; }
    void SetAnimated(bool animated) { animated_ = animated; }
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint) { hint_ = hint; }
    int Interval() const { return 150; }
    void SetPopupMenu(QMenu* menu) { menu_ = menu; }
    QMenu* PopupMenu() const { return menu_; }
    std::function<void()> OnDblClick;

private:
    bool active_ = false;
    bool enabled_ = false;
    bool animated_ = false;
    QString hint_;
    QMenu* menu_ = nullptr;
};
