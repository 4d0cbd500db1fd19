#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct UserEntry;

// The roster's users by a 64-bit hash, in one flat table: each slot holds the hash
// and the entry side by side, so that a lookup reads one or two neighbouring cache
// lines of the table and then only the entries whose whole hash matches. Open
// addressing with linear probing, at most half full; a removal shifts the entries
// after it back into the gap, so no deleted marks are left behind to lengthen later
// searches. Several entries may share a hash; the table owns none of them. The
// hash must already be spread over all 64 bits (the roster uses a keyed hash).
class RosterIndex {
  public:
    RosterIndex() = default;
    RosterIndex(const RosterIndex&) = delete;
    RosterIndex& operator=(const RosterIndex&) = delete;

    // An entry stored under hash for which same(entry) holds, or null; which one
    // when several do is not defined (the roster never lists two such users).
    template <class Same>
    UserEntry* Find(uint64_t hash, Same&& same) const {
        if (Capacity == 0) return nullptr;
        for (size_t i = Home(hash); Slots[i].Entry != nullptr; i = Next(i)) {
            if (Slots[i].Hash == hash && same(*Slots[i].Entry)) return Slots[i].Entry;
        }
        return nullptr;
    }

    // Stores entry under hash. False, with nothing changed, when the table had to
    // grow and the memory could not be had.
    bool Insert(uint64_t hash, UserEntry* entry);
    // Takes out entry, stored under hash; anything else is left alone.
    void Erase(uint64_t hash, const UserEntry* entry);
    // Forgets every entry and keeps the table.
    void Clear();
    // Forgets every entry and gives the table's memory back.
    void Release();

    size_t Size() const { return Count; }
    size_t SlotCount() const { return Capacity; }

  private:
    struct Slot {
        uint64_t Hash = 0;
        UserEntry* Entry = nullptr;  // null: the slot is free
    };

    size_t Home(uint64_t hash) const { return static_cast<size_t>(hash) & (Capacity - 1); }
    size_t Next(size_t i) const { return (i + 1) & (Capacity - 1); }
    void Place(uint64_t hash, UserEntry* entry);
    bool Resize(size_t capacity);

    std::unique_ptr<Slot[]> Slots;
    size_t Capacity = 0;  // 0 or a power of two
    size_t Count = 0;
};
