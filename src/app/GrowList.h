#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

// The result of Append, InsertAt and Grow when they fail.
inline constexpr int32_t NoIndex = 2147483647;

// An owning array of element pointers that grows by a fixed step. Every collection
// of the program is one of these. An element handed to Append or InsertAt belongs
// to the list only when the call succeeds; on NoIndex it stays with the caller.
template <class T>
class GrowList {
  public:
    explicit GrowList(int32_t capacity) {
        if (capacity < 0) return;
        Items.reset(new (std::nothrow) Slot[static_cast<size_t>(capacity)]);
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
        Items[Count] = std::move(p);
        return Count++;
    }

    int32_t InsertAt(int32_t i, std::unique_ptr<T>&& p) {
        if (i < 0 || i > Count) return NoIndex;
        if (Count == Capacity && Grow() == NoIndex) return NoIndex;
        for (int32_t k = Count; k > i; --k) Items[k] = std::move(Items[k - 1]);
        Items[i] = std::move(p);
        ++Count;
        return i;
    }

    int32_t RemoveAt(int32_t i) {
        if (i < 0 || i >= Count) return 0;
        Items[i].reset();
        --Count;
        for (int32_t k = i; k < Count; ++k) Items[k] = std::move(Items[k + 1]);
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
            if (Items[k] && pick(*Items[k])) {
                take(std::move(Items[k]), kept);
            } else {
                if (kept != k) Items[kept] = std::move(Items[k]);
                ++kept;
            }
        }
        const int32_t taken = Count - kept;
        for (int32_t k = kept; k < Count; ++k) Items[k].reset();
        Count = kept;
        return taken;
    }

    T* GetAt(int32_t i) const {
        if (i < 0 || i >= Count) return nullptr;
        return Items[i].get();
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
        std::unique_ptr<Slot[]> bigger(new (std::nothrow) Slot[static_cast<size_t>(n)]);
        if (!bigger) return NoIndex;
        for (int32_t k = 0; k < Capacity; ++k) bigger[k] = std::move(Items[k]);
        Items = std::move(bigger);
        Capacity = n;
        return n;
    }

    void Clear() {
        for (int32_t k = 0; k < Count; ++k) Items[k].reset();
        Count = 0;
    }

  private:
    using Slot = std::unique_ptr<T>;
    std::unique_ptr<Slot[]> Items;
    [[maybe_unused]] int32_t ElemSize = static_cast<int32_t>(sizeof(T));
    int32_t Count = 0;
    int32_t Step = 0;
    int32_t Capacity = 0;
};
