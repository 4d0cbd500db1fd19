#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/Receiver.h"

// The bounded hand-over between the receiver thread and the main thread. The
// receiver appends what a batch of datagrams brought; when the queue is full the
// rest of the batch is dropped, as the kernel drops datagrams when its buffer is
// full, and counted. The main thread takes items in slices and in the order they
// came. Neither side ever waits for the other.
//
// The wake-up protocol: a push that finds no wake-up pending sets one and tells
// its caller to wake the consumer; the consumer clears it only in the take that
// empties the queue, so items pushed afterwards wake it again and none waits
// unseen. While a wake-up is pending the consumer owes another take.
class HandOverQueue {
  public:
    using Item = ReceiverSink::Item;

    explicit HandOverQueue(size_t capacity);
    HandOverQueue(const HandOverQueue&) = delete;
    HandOverQueue& operator=(const HandOverQueue&) = delete;

    // Receiver side. Moves items, in order, while there is room; those left in
    // items are the dropped ones (counted), freed by the caller. True when the
    // caller must wake the consumer.
    bool Push(std::vector<Item>& items);

    // Consumer side. Appends up to max items to out, oldest first. True when items
    // remain: the wake-up stays pending and the consumer must come back (for
    // example after letting other events through). False when the queue is now
    // empty: the next push wakes the consumer again.
    bool Take(std::vector<Item>& out, size_t max);

    // Items dropped because the queue was full, since it was made.
    uint64_t Dropped() const noexcept { return DroppedCount.load(std::memory_order_relaxed); }
    size_t Capacity() const noexcept { return Slots.size(); }
    size_t Size() const;

  private:
    mutable std::mutex Lock;
    // A ring of Capacity() slots, allocated once: a push never allocates.
    std::vector<Item> Slots;
    size_t Head = 0;  // the oldest item
    size_t Count = 0;
    bool WakePending = false;
    std::atomic<uint64_t> DroppedCount{0};
};
