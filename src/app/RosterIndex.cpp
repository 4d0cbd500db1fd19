#include "app/RosterIndex.h"

#include <new>

namespace {
// The table's size when its first entry comes.
constexpr size_t kFirstCapacity = 16;
}  // namespace

bool RosterIndex::Insert(uint64_t hash, UserEntry* entry) {
    // At most half full: a search then ends after a slot or two on average.
    if ((Count + 1) * 2 > Capacity && !Resize(Capacity == 0 ? kFirstCapacity : Capacity * 2)) {
        return false;
    }
    Place(hash, entry);
    ++Count;
    return true;
}

void RosterIndex::Erase(uint64_t hash, const UserEntry* entry) {
    if (Capacity == 0) return;
    size_t gap = Home(hash);
    while (Slots[gap].Entry != entry) {
        if (Slots[gap].Entry == nullptr) return;  // not stored
        gap = Next(gap);
    }
    // Every entry of the run after the gap whose home does not lie between the gap
    // (exclusive) and its own slot (inclusive) would be cut off from its home by the
    // free slot: it moves back into the gap, which moves on to where it was.
    for (size_t i = Next(gap); Slots[i].Entry != nullptr; i = Next(i)) {
        const size_t home = Home(Slots[i].Hash);
        const bool reachable = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (!reachable) {
            Slots[gap] = Slots[i];
            gap = i;
        }
    }
    Slots[gap] = Slot{};
    --Count;
}

void RosterIndex::Clear() {
    for (size_t i = 0; i < Capacity; ++i) Slots[i] = Slot{};
    Count = 0;
}

void RosterIndex::Release() {
    Slots.reset();
    Capacity = 0;
    Count = 0;
}

void RosterIndex::Place(uint64_t hash, UserEntry* entry) {
    size_t i = Home(hash);
    while (Slots[i].Entry != nullptr) i = Next(i);
    Slots[i] = Slot{hash, entry};
}

bool RosterIndex::Resize(size_t capacity) {
    std::unique_ptr<Slot[]> old(new (std::nothrow) Slot[capacity]);
    if (!old) return false;
    old.swap(Slots);
    const size_t oldCapacity = Capacity;
    Capacity = capacity;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].Entry != nullptr) Place(old[i].Hash, old[i].Entry);
    }
    return true;
}
