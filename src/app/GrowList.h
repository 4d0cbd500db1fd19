#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

// The result of Append, InsertAt and Grow when they fail.
inline constexpr int32_t NoIndex = 2147483647;

// An owning array of element pointers that grows by a fixed step. Every collection
// of the program is one of these. An element handed to Append or InsertAt belongs
// to the list only when the call succeeds; on NoIndex it stays with the caller.
// The slots are plain pointers that the list deletes itself, so that opening or
// closing a gap, growing and closing up move them as one block of memory rather
// than one owner at a time: a roster of tens of thousands stays cheap to change
// even in a build that checks every access.
template <class T>
class GrowList {
  public:
    explicit GrowList(int32_t capacity) {
        if (capacity < 0) return;
        Items.reset(new (std::nothrow) Slot[static_cast<size_t>(capacity)]());
        if (!Items) return;
        Capacity = capacity;
        Step = capacity;
        Count = 0;
    }

    GrowList(const GrowList&) = delete;
    GrowList& operator=(const GrowList&) = delete;

    ~GrowList() {
        Clear();
        Items.reset();
        Capacity = 0;
        Count = 0;
    }

    int32_t Append(std::unique_ptr<T>&& p) {
        if (Count == NoIndex) return NoIndex;
        if (Count == Capacity && Grow() == NoIndex) return NoIndex;
        Items[Count] = p.release();
        return Count++;
    }

    int32_t InsertAt(int32_t i, std::unique_ptr<T>&& p) {
        if (i < 0 || i > Count) return NoIndex;
        if (Count == Capacity && Grow() == NoIndex) return NoIndex;
        std::copy_backward(Items.get() + i, Items.get() + Count, Items.get() + Count + 1);
        Items[i] = p.release();
        ++Count;
        return i;
    }

    int32_t RemoveAt(int32_t i) {
        if (i < 0 || i >= Count) return 0;
        delete Items[i];
        std::copy(Items.get() + i + 1, Items.get() + Count, Items.get() + i);
        Items[--Count] = nullptr;
        return 1;
    }

    // Takes out every element that pick(element) chooses, in one pass that keeps the
    // others in order, and hands each one to take(element, index) with the index it
    // has once the ones taken before it are gone: where RemoveAt, called for them one
    // at a time from the front, would find it. Returns the number taken. pick and take
    // must leave the list alone while the pass runs.
    template <class Pick, class Take>
    int32_t TakeWhere(Pick&& pick, Take&& take) {
        int32_t kept = 0;
        for (int32_t k = 0; k < Count; ++k) {
            T* item = Items[k];
            if (item && pick(*item)) {
                Items[k] = nullptr;
                take(std::unique_ptr<T>(item), kept);
            } else {
                Items[kept++] = item;
            }
        }
        const int32_t taken = Count - kept;
        std::fill(Items.get() + kept, Items.get() + Count, nullptr);
        Count = kept;
        return taken;
    }

    T* GetAt(int32_t i) const {
        if (i < 0 || i >= Count) return nullptr;
        return Items[i];
    }

    int32_t GetCount() const { return Count; }
    int32_t GetCapacity() const { return Capacity; }
    int32_t GetStep() const { return Step; }

    int32_t Grow() {
        // Capacity + Step in 32-bit arithmetic; a wrap shows as a negative number.
        const int64_t wide = int64_t{Capacity} + int64_t{Step};
        const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(wide));
        if (n < 0 || n >= NoIndex) return NoIndex;
        // A list made with no slots (or whose slots could not be had) has no step:
        // "growing" it would add nothing, and the caller would store past the end.
        if (n <= Capacity) return NoIndex;
        std::unique_ptr<Slot[]> bigger(new (std::nothrow) Slot[static_cast<size_t>(n)]());
        if (!bigger) return NoIndex;
        std::copy(Items.get(), Items.get() + Capacity, bigger.get());
        Items = std::move(bigger);
        Capacity = n;
        return n;
    }

    void Clear() {
        for (int32_t k = 0; k < Count; ++k) {
            delete Items[k];
            Items[k] = nullptr;
        }
        Count = 0;
    }

  private:
    using Slot = T*;  // owned: deleted by RemoveAt, Clear and the destructor
    std::unique_ptr<Slot[]> Items;
    [[maybe_unused]] int32_t ElemSize = static_cast<int32_t>(sizeof(T));
    int32_t Count = 0;
    int32_t Step = 0;
    int32_t Capacity = 0;
};
