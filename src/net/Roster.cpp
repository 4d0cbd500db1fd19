#include "net/Roster.h"

#include <array>
#include <limits>
#include <random>
#include <vector>

#include "app/ProgramState.h"
#include "platform/Ascii.h"
#include "platform/OemCodePage.h"

namespace {

bool AwayOrDnd(int16_t status) {
    return status == UserStatus::Away || status == UserStatus::Dnd;
}

// The first group is full when OnlineCount, the index of the offline separator,
// can grow no further in its 16 bits.
bool OnlineGroupFull() {
    return State.OnlineCount >= std::numeric_limits<int16_t>::max();
}

// SipHash-1-3 over a byte stream. Its key is drawn once per run, so a peer cannot
// pick names that all land in one slot of the index and turn every lookup back
// into a walk along the roster.
class KeyedHash {
  public:
    explicit KeyedHash(const std::array<uint64_t, 2>& key)
        : V0(key[0] ^ 0x736f6d6570736575ULL),
          V1(key[1] ^ 0x646f72616e646f6dULL),
          V2(key[0] ^ 0x6c7967656e657261ULL),
          V3(key[1] ^ 0x7465646279746573ULL) {}

    void Add(uint8_t byte) {
        Word |= uint64_t{byte} << (8 * (Length & 7));
        if ((++Length & 7) == 0) {
            Compress(Word);
            Word = 0;
        }
    }

    uint64_t Finish() {
        Compress((uint64_t{Length} << 56) | Word);
        V2 ^= 0xff;
        for (int k = 0; k < 3; ++k) Round();
        return V0 ^ V1 ^ V2 ^ V3;
    }

  private:
    static uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
    void Round() {
        V0 += V1;
        V1 = Rotl(V1, 13);
        V1 ^= V0;
        V0 = Rotl(V0, 32);
        V2 += V3;
        V3 = Rotl(V3, 16);
        V3 ^= V2;
        V0 += V3;
        V3 = Rotl(V3, 21);
        V3 ^= V0;
        V2 += V1;
        V1 = Rotl(V1, 17);
        V1 ^= V2;
        V2 = Rotl(V2, 32);
    }
    void Compress(uint64_t m) {
        V3 ^= m;
        Round();
        V0 ^= m;
    }

    uint64_t V0, V1, V2, V3;
    uint64_t Word = 0;
    uint8_t Length = 0;  // only its low bits and the count modulo 256 are used
};

const std::array<uint64_t, 2>& IndexKey() {
    static const std::array<uint64_t, 2> key = [] {
        std::random_device source;
        const auto word = [&source] { return (uint64_t{source()} << 32) ^ source(); };
        return std::array<uint64_t, 2>{word(), word()};
    }();
    return key;
}

// The slot of a user in the index: its name and address with ASCII letters folded,
// the name's length first so that no other split of the same bytes collides.
uint64_t UserSlot(const UserEntry& user) {
    KeyedHash hash(IndexKey());
    const uint64_t nameLength = user.Name.size();
    for (int k = 0; k < 8; ++k) hash.Add(static_cast<uint8_t>(nameLength >> (8 * k)));
    for (const char c : user.Name) hash.Add(static_cast<uint8_t>(AsciiLower(c)));
    for (const char c : user.Address) hash.Add(static_cast<uint8_t>(AsciiLower(c)));
    return hash.Finish();
}

// The listed user with the reply's name and address. The two group separators are
// never in the index, so a forged reply naming one (from 0.0.0.0) cannot replace
// it and break the groups.
UserEntry* FindUser(const UserEntry& reply, uint64_t slot) {
    return State.UserIndex.Find(slot, [&reply](const UserEntry& listed) {
        return SameIgnoringAsciiCase(listed.Name, reply.Name) &&
               SameIgnoringAsciiCase(listed.Address, reply.Address);
    });
}

void Unindex(const UserEntry* entry) {
    State.UserIndex.Erase(UserSlot(*entry), entry);
}

int32_t PositionOf(const UserEntry* entry) {
    const int32_t count = State.UserList->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (State.UserList->GetAt(i) == entry) return i;
    }
    return NoIndex;
}

void AnnounceCount(ChatView& view, int32_t count) {
    if (State.EnableMonitor != 0) view.UpdateTrayHint(count);
}

}  // namespace

void CreateSeparators(ChatView& view) {
    State.UserIndex.Clear();
    for (const char* label : {"--- Online ---", "--- Offline ---"}) {
        auto entry = std::make_unique<UserEntry>();
        entry->Name = label;
        entry->Address = "0.0.0.0";
        entry->Status = SeparatorStatus;
        const int32_t index = State.UserList->GetCount();
        State.UserList->Append(std::move(entry));
        view.InsertRosterRow(index, label);
    }
    State.OnlineCount = 1;
}

void HandleUserId(ChatView& view, std::unique_ptr<UserEntry> entry) {
    const uint64_t slot = UserSlot(*entry);
    if (UserEntry* known = FindUser(*entry, slot)) {
        if (known->Status == entry->Status ||
            (AwayOrDnd(known->Status) && AwayOrDnd(entry->Status))) {
            // Still in its group: only the stamp and the status word change. One
            // more than the count, so a confirmed user outlives a new one by a refresh.
            known->LastSeen = State.RefreshCount.load() + 1;
            known->Status = entry->Status;
            return;
        }
        if (entry->Status == UserStatus::Online && OnlineGroupFull()) {
            // No room in the first group: the user stays where and as it is listed,
            // only seen again so that it does not expire while it answers, and moves
            // with a later reply once there is room.
            known->LastSeen = State.RefreshCount.load() + 1;
            return;
        }
        // Crossing between the groups (or to or from an unknown status) replaces
        // the entry, which then takes the reply's name, system and information.
        RemoveUserAt(view, PositionOf(known));
    } else if (State.UserList->GetCount() >= kRosterLimit ||
               (entry->Status == UserStatus::Online && OnlineGroupFull())) {
        // A newcomer finds no room: it is not listed, and a later reply after a
        // refresh has made room lists it then.
        return;
    }

    int32_t position;
    if (entry->Status == UserStatus::Online) {
        position = 1;
    } else {
        position = State.OnlineCount + 1;
    }
    const std::string name = entry->Name;
    UserEntry* const listed = entry.get();
    if (!State.UserIndex.Insert(slot, listed)) return;
    if (State.UserList->InsertAt(position, std::move(entry)) == NoIndex) {
        State.UserIndex.Erase(slot, listed);
        return;
    }
    if (position == 1) ++State.OnlineCount;
    view.ShowLine(name, "has connected", "");
    view.InsertRosterRow(position, OemToChar(name));
    AnnounceCount(view, State.UserList->GetCount());
}

void RemoveUserAt(ChatView& view, int32_t index) {
    const UserEntry* entry = State.UserList->GetAt(index);
    if (entry == nullptr) return;
    if (entry->Status == UserStatus::Online) --State.OnlineCount;
    Unindex(entry);
    State.UserList->RemoveAt(index);
    view.DeleteRosterRow(index);
    AnnounceCount(view, State.UserList->GetCount());
}

void RemoveUsersWhere(ChatView& view, const std::function<bool(const UserEntry&)>& leaving,
                      const std::function<void(const UserEntry&)>& farewell) {
    GrowList<UserEntry>& list = *State.UserList;
    const auto picked = [&leaving](const UserEntry& entry) {
        return entry.Status != SeparatorStatus && leaving(entry);
    };
    int32_t leavers = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) leavers += picked(*list.GetAt(i)) ? 1 : 0;
    if (leavers == 0) return;

    // The list closes up once; the window then sees the same calls, in the same
    // order, as if each user had been removed on its own.
    struct Gone {
        std::unique_ptr<UserEntry> Entry;
        int32_t Index;
    };
    std::vector<Gone> gone;
    gone.reserve(static_cast<size_t>(leavers));
    const int32_t before = list.GetCount();
    list.TakeWhere(picked, [&gone](std::unique_ptr<UserEntry> entry, int32_t index) {
        if (entry->Status == UserStatus::Online) --State.OnlineCount;
        Unindex(entry.get());
        gone.push_back({std::move(entry), index});
    });
    int32_t remaining = before;
    for (const Gone& user : gone) {
        farewell(*user.Entry);
        view.DeleteRosterRow(user.Index);
        AnnounceCount(view, --remaining);
    }
}
