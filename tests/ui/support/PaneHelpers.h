/*
 * Small helpers for the window tests: reading a whole file, building a message event, and listing
 * a pane's lines and a menu's captions.
 */
#pragma once

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <cstring>
#include <memory>
#include <string>

#include "ui/AppEvents.h"
#include "ui/MessagePane.h"

// Helpers of the main window's tests: files, posted messages, pane lines, menus.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A message event as the receiver thread posts it.
inline std::unique_ptr<UserMessageEvent> Incoming(int kind, const std::string& datagram) {
    auto text = std::make_unique<char[]>(datagram.size() + 1);
    // It copies size()+1 bytes so that c_str()'s terminating NUL is included, and the event takes
    // ownership of the buffer.
    std::memcpy(text.get(), datagram.c_str(), datagram.size() + 1);
    return std::make_unique<UserMessageEvent>(kind, std::move(text));
}

inline QStringList PaneLines(const MessagePane& pane) {
    QStringList lines;
    for (int i = 0; i < pane.LineCount(); ++i) lines << pane.Line(i);
    return lines;
}

inline QStringList Captions(const QMenu* menu) {
    QStringList captions;
    for (const QAction* item : menu->actions()) {
        // Separators become "-", so a test can compare a whole menu against one string list.
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return captions;
}
