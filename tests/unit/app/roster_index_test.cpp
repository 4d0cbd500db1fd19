#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "app/Records.h"
#include "app/RosterIndex.h"

namespace {

// Finds the entry itself under hash (entries are told apart by address).
UserEntry* FindSame(const RosterIndex& index, uint64_t hash, const UserEntry* entry) {
    return index.Find(hash, [entry](const UserEntry& e) { return &e == entry; });
}

// Random insertions and removals against a plain map, with hashes drawn from a few
// values whose low bits put their homes at the table's last slots, so that runs
// wrap around its end and removals must shift entries back across it. After every
// step each stored entry is found under its hash, and no removed one.
TEST(RosterIndex, KeepsEveryEntryFindableThroughCollisionsWrapsAndRemovals) {
    std::mt19937_64 random(1214);
    std::vector<std::unique_ptr<UserEntry>> pool;
    for (int i = 0; i < 120; ++i) pool.push_back(std::make_unique<UserEntry>());
    std::map<const UserEntry*, uint64_t> model;  // what the index should hold
    RosterIndex index;
    const auto hashFor = [&random] {
        // Homes at the last slots of any table of 16 or more; a few also share all
        // 64 bits, so whole-hash matches are not unique either.
        const uint64_t high = (random() % 5) << 40;
        return high | ((0xffffffffffffffffULL >> 54) - random() % 4);
    };
    for (int step = 0; step < 3000; ++step) {
        UserEntry* entry = pool[random() % pool.size()].get();
        const auto known = model.find(entry);
        if (known == model.end()) {
            const uint64_t hash = hashFor();
            ASSERT_TRUE(index.Insert(hash, entry));
            model[entry] = hash;
        } else {
            index.Erase(known->second, entry);
            model.erase(known);
        }
        ASSERT_EQ(index.Size(), model.size()) << "step " << step;
        ASSERT_LE(index.Size() * 2, index.SlotCount());
        for (const auto& [stored, hash] : model) {
            ASSERT_EQ(FindSame(index, hash, stored), stored) << "step " << step;
        }
        if (known != model.end()) continue;
        // An entry not stored is found under no hash, and erasing it changes nothing.
        for (const auto& candidate : pool) {
            if (model.count(candidate.get()) != 0) continue;
            ASSERT_EQ(FindSame(index, hashFor(), candidate.get()), nullptr);
            index.Erase(hashFor(), candidate.get());
            ASSERT_EQ(index.Size(), model.size());
            break;
        }
    }
}

TEST(RosterIndex, FindsByHashAndPredicateAndForgetsOnClearAndRelease) {
    UserEntry ana, bo, cy;
    ana.Name = "Ana";
    bo.Name = "Bo";
    cy.Name = "Cy";
    RosterIndex index;
    EXPECT_EQ(index.Find(7, [](const UserEntry&) { return true; }), nullptr);  // no table yet
    index.Erase(7, &ana);
    ASSERT_TRUE(index.Insert(7, &ana));
    ASSERT_TRUE(index.Insert(7, &bo));   // the same hash
    ASSERT_TRUE(index.Insert(23, &cy));  // the same home in a table of 16
    const auto named = [](const char* name) {
        return [name](const UserEntry& e) { return e.Name == name; };
    };
    EXPECT_EQ(index.Find(7, named("Bo")), &bo);
    EXPECT_EQ(index.Find(7, named("Ana")), &ana);
    EXPECT_EQ(index.Find(7, named("Cy")), nullptr);  // only under its own hash
    EXPECT_EQ(index.Find(23, named("Cy")), &cy);
    index.Erase(7, &ana);
    EXPECT_EQ(index.Find(7, named("Ana")), nullptr);
    EXPECT_EQ(index.Find(7, named("Bo")), &bo);
    EXPECT_EQ(index.Find(23, named("Cy")), &cy);
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.SlotCount(), 16u);
    EXPECT_EQ(index.Find(23, named("Cy")), nullptr);
    ASSERT_TRUE(index.Insert(23, &cy));
    index.Release();
    EXPECT_EQ(index.SlotCount(), 0u);
    EXPECT_EQ(index.Find(23, named("Cy")), nullptr);
}

}  // namespace
