#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <memory>

#include "app/ProgramState.h"
#include "app/Records.h"
#include "net/Receiver.h"

// The receiver thread's hand-over, posted to the application object as events of
// types UM_USER_ID, UM_USER_MSG and UM_USER_TO_MSG. Each event owns its payload, so
// an event that is never handled still frees it.
class UserIdEvent : public QEvent {
  public:
    explicit UserIdEvent(std::unique_ptr<UserEntry> entry)
        : QEvent(static_cast<QEvent::Type>(UM_USER_ID)), Entry(std::move(entry)) {}
    std::unique_ptr<UserEntry> Entry;
};

class UserMessageEvent : public QEvent {
  public:
    UserMessageEvent(int message, std::unique_ptr<char[]> text)
        : QEvent(static_cast<QEvent::Type>(message)), Text(std::move(text)) {}
    std::unique_ptr<char[]> Text;
};

// Posts what the receiver thread hands over to the application object.
class PostingReceiverSink final : public ReceiverSink {
  public:
    void PostUserId(std::unique_ptr<UserEntry> entry) override {
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new UserIdEvent(std::move(entry)));
    }
    void PostUserMessage(int message, std::unique_ptr<char[]> text) override {
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new UserMessageEvent(message, std::move(text)));
    }
};
