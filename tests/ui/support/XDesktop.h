#pragma once

#include <unistd.h>

#include <QElapsedTimer>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>

#include "support/XSession.h"

// What a test on a real desktop reads from the X server and sends through it:
// input through XTest (xdotool), a window's state as the window manager keeps it
// (xprop, xwininfo), the keyboard map (setxkbmap).

// Output of a program of the X session; empty when it fails.
inline QString RunX(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

inline bool RunOk(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

inline bool Xdotool(const QStringList& args) {
    return RunOk(QStringLiteral("xdotool"), args);
}

// A click of the real pointer at a point of a widget (its middle by default).
inline bool PointerClick(QWidget* widget, QPoint at = {}, int button = 1, int count = 1) {
    if (at.isNull()) at = widget->rect().center();
    const QPoint global = widget->mapToGlobal(at);
    // No --sync: it would wait for ever when the pointer is already there.
    return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                    QString::number(global.y()), QStringLiteral("click"),
                    QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
                    QStringLiteral("60"), QString::number(button)});
}

// Keys pressed and released on the keyboard, named by their symbols (xdotool's
// "alt+Cyrillic_yeru"); they go to the window that has the focus.
inline bool PressKeys(const QString& keys) {
    return Xdotool({QStringLiteral("key"), keys});
}

inline QString XProp(WId window, const char* property) {
    return RunX(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(property)});
}

// The window manager's view of a client window: "Normal", "Iconic" or "Withdrawn".
inline QString WmState(WId window) {
    static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    return state.match(XProp(window, "WM_STATE")).captured(1);
}

inline WId ActiveWindow() {
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-f]+)"));
    const QString text = RunX(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    return id.match(text).captured(1).toULongLong(nullptr, 16);
}

// Where a client window lies on the screen, and the frame the window manager put
// around it (empty until it has framed the window).
struct XGeometry {
    QRect client;
    QMargins frame;
    bool viewable = false;
    QRect Outer() const { return client.marginsAdded(frame); }
};

inline XGeometry ReadGeometry(WId window) {
    XGeometry geometry;
    const QString info =
        RunX(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto number = [&info](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) +
                                         QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    geometry.client = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                            number("Width"), number("Height"));
    geometry.viewable = info.contains(QStringLiteral("IsViewable"));
    static const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const auto match = extents.match(XProp(window, "_NET_FRAME_EXTENTS"));
    if (match.hasMatch()) {
        geometry.frame = QMargins(match.captured(1).toInt(), match.captured(3).toInt(),
                                  match.captured(2).toInt(), match.captured(4).toInt());
    }
    return geometry;
}

// Waits until the window manager has announced itself on the root window.
inline bool WaitForWindowManager(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        const QString text =
            RunX(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (text.contains(QStringLiteral("window id"))) return true;
        usleep(50000);
    }
    return false;
}

// Starts openbox and waits until it has taken the screen. On a loaded machine that
// may take seconds; one that has not done so in 20 s is started once more.
inline bool StartWindowManager(Child& windowManager) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!windowManager.Start({"openbox", "--sm-disable"})) return false;
        if (WaitForWindowManager(20000)) return true;
        std::fprintf(stderr, "openbox %s in 20 s\n",
                     windowManager.Running() ? "did not take the screen" : "ended");
        windowManager.Stop();
    }
    return false;
}

// An X server and a window manager of the test's own, whatever display the caller
// has; says on stderr what could not be started.
inline bool StartDesktop(Child& server, Child& windowManager) {
    if (!StartXServer(server)) {
        std::fprintf(stderr, "cannot start Xvfb (package xvfb)\n");
        return false;
    }
    if (!StartWindowManager(windowManager)) {
        std::fprintf(stderr, "cannot start openbox (packages openbox, x11-utils)\n");
        return false;
    }
    return true;
}
