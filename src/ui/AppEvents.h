#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <cstddef>
#include <memory>
#include <vector>

#include "app/ProgramState.h"
#include "app/Records.h"
#include "net/HandOverQueue.h"
#include "net/Receiver.h"

// Single receiver results as events of types UM_USER_ID, UM_USER_MSG and
// UM_USER_TO_MSG, posted to the application object. Each event owns its payload,
// so an event that is never handled still frees it. The receiver thread itself
// hands its batches over through the bounded queue below.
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

// Where the receiver thread's batches wait for the main thread. 16,384 items hold
// a whole burst of 10,000 identity replies (one refresh answered by a large
// network) with room to spare, and cost at most about 17 MB when every item is a
// full-size message copy (1 KB). The main thread files messages at 10,000 to
// 30,000 a second on a small machine, so a full queue is at most a second or two
// behind; beyond it datagrams are dropped and counted.
inline constexpr size_t kHandOverCapacity = 16384;

// The event that wakes the main thread for the hand-over queue; it carries
// nothing, the items wait in the queue.
QEvent::Type HandOverEventType();

// Queues what the receiver thread hands over and wakes the application object
// with one posted event whenever the queue turns non-empty.
class PostingReceiverSink final : public ReceiverSink {
  public:
    void PostUserId(std::unique_ptr<UserEntry> entry) override;
    void PostUserMessage(int message, std::unique_ptr<char[]> text) override;
    void PostBatch(std::vector<Item>& items) override;

    HandOverQueue& Queue() { return Waiting; }
    // Another wake-up for items the main thread left for the loop's next pass.
    void Rewake();

  private:
    HandOverQueue Waiting{kHandOverCapacity};
};

// The receiver's queue of the running program (its drop count is what the
// benchmarks read).
PostingReceiverSink& ReceiverHandOver();
