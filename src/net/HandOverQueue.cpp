/*
 * A mutex-guarded ring: Push writes at (Head + Count) modulo the capacity and Take reads from
 * Head. The wake-up flag changes only under the same lock as the items.
 */
#include "net/HandOverQueue.h"

#include <algorithm>
#include <utility>

// A capacity of zero becomes one, so the modulo in Push and Take never divides by zero.
HandOverQueue::HandOverQueue(size_t capacity) : Slots(std::max<size_t>(capacity, 1)) {}

bool HandOverQueue::Push(std::vector<Item>& items) {
    if (items.empty()) return false;
    size_t taken = 0;
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(Lock);
        const size_t room = Slots.size() - Count;
        // Example: capacity 4 with 3 held and a batch of 5 moves 1 and drops 4.
        taken = std::min(room, items.size());
        for (size_t k = 0; k < taken; ++k) {
            Slots[(Head + Count) % Slots.size()] = std::move(items[k]);
            ++Count;
        }
        if (taken > 0 && !WakePending) {
            WakePending = true;
            wake = true;
        }
    }
    if (taken < items.size()) {
        // The counter is atomic, so it is updated after the lock is released.
        DroppedCount.fetch_add(items.size() - taken, std::memory_order_relaxed);
    }
    // What was moved out is gone from the batch; what is left is the dropped part.
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(taken));
    return wake;
}

bool HandOverQueue::Take(std::vector<Item>& out, size_t max) {
    std::lock_guard<std::mutex> hold(Lock);
    const size_t taken = std::min(max, Count);
    for (size_t k = 0; k < taken; ++k) {
        out.push_back(std::move(Slots[Head]));
        Head = (Head + 1) % Slots.size();
        --Count;
    }
    if (Count == 0) {
        // Empty again: the ring restarts at slot 0, and the next push raises a new wake-up.
        Head = 0;
        WakePending = false;
        return false;
    }
    return true;
}

size_t HandOverQueue::Size() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Count;
}
