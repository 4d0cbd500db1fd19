/*
 * Tests GrowList, a list that owns its elements through unique_ptr and grows its capacity in steps
 * of the capacity it was built with. Tracked elements bump a counter owned by the test when they
 * are destroyed, so each test can tell exactly which elements the list freed and when. Values
 * reads the elements back in index order through GetCount and GetAt. The cases cover growth,
 * indexes outside the list, lists built with no capacity, ordered insertion and removal,
 * TakeWhere, Clear and destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/GrowList.h"

namespace {

// Elements that count their own destruction, to see who frees what.
struct Tracked {
    Tracked(int v, int* freed) : value(v), freedCounter(freed) {}
    // The counter must outlive every Tracked that points at it, so each test declares it before
    // its list; locals are destroyed in reverse order, so the list always goes first.
    ~Tracked() { ++*freedCounter; }
    int value;
    int* freedCounter;
};

std::vector<int> Values(const GrowList<Tracked>& list) {
    std::vector<int> values;
    for (int32_t i = 0; i < list.GetCount(); ++i) values.push_back(list.GetAt(i)->value);
    return values;
}

TEST(GrowList, GrowsByItsInitialCapacity) {
    int freed = 0;
    GrowList<Tracked> list(1);
    std::vector<int32_t> capacities;
    for (int v = 0; v < 3; ++v) {
        // Append returns the new element's index, which equals v here because the list starts
        // empty.
        EXPECT_EQ(list.Append(std::make_unique<Tracked>(v, &freed)), v);
        capacities.push_back(list.GetCapacity());
    }
    // Each append that finds the list full adds one step of 1, so the capacity goes 1, 2, 3 rather
    // than doubling.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(list.GetStep(), 1);

    GrowList<Tracked> wide(10);
    for (int v = 0; v < 25; ++v) wide.Append(std::make_unique<Tracked>(v, &freed));
    // With a step of 10, the 11th and 21st appends each add 10 slots (10, 20, 30), so 25 elements
    // leave 5 slots free.
    EXPECT_EQ(wide.GetCapacity(), 30);
    EXPECT_EQ(wide.GetCount(), 25);
    EXPECT_EQ(wide.GetAt(24)->value, 24);
}

TEST(GrowList, IndexesOutsideTheListAreNotErrors) {
    int freed = 0;
    GrowList<Tracked> list(2);
    for (int v = 0; v < 3; ++v) list.Append(std::make_unique<Tracked>(v, &freed));

    // Every index here lies outside 0..2, since 3 equals the count; GetAt gives null and RemoveAt
    // reports 0 elements removed instead of failing.
    for (const int32_t index : {-1, 3, 4, -2147483647 - 1, NoIndex}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.GetAt(index), nullptr);
        EXPECT_EQ(list.RemoveAt(index), 0);
    }
    auto extra = std::make_unique<Tracked>(9, &freed);
    // InsertAt takes positions from 0 up to the count inclusive, so 4 and -1 are refused with
    // NoIndex; the check below shows the element was not taken despite std::move.
    EXPECT_EQ(list.InsertAt(4, std::move(extra)), NoIndex);
    EXPECT_EQ(list.InsertAt(-1, std::move(extra)), NoIndex);
    // A refused element still belongs to the caller.
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->value, 9);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2}));
    // No refused call destroyed anything.
    EXPECT_EQ(freed, 0);
}

TEST(GrowList, AListWithoutSlotsRefusesElementsInsteadOfOverrunning) {
    // A capacity of 0 or less gives no step to grow by; the list stays empty and
    // safe, and the refused element stays with the caller.
    for (const int32_t capacity : {0, -1}) {
        SCOPED_TRACE(capacity);
        int freed = 0;
        // Neither 0 nor -1 gives a step, so Append, InsertAt and Grow all return NoIndex, and the
        // capacity reads 0 even for -1.
        GrowList<Tracked> list(capacity);
        auto element = std::make_unique<Tracked>(1, &freed);
        EXPECT_EQ(list.Append(std::move(element)), NoIndex);
        EXPECT_EQ(list.InsertAt(0, std::move(element)), NoIndex);
        EXPECT_EQ(list.Grow(), NoIndex);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetCapacity(), 0);
        EXPECT_EQ(list.GetAt(0), nullptr);
        EXPECT_EQ(freed, 0);
    }
}

TEST(GrowList, InsertAndRemoveKeepOrder) {
    int freed = 0;
    GrowList<Tracked> list(2);
    list.Append(std::make_unique<Tracked>(1, &freed));
    list.Append(std::make_unique<Tracked>(3, &freed));
    // Inserting at 1 puts 2 between 1 and 3, inserting at 0 shifts every element up, and inserting
    // at GetCount appends, here at index 4.
    EXPECT_EQ(list.InsertAt(1, std::make_unique<Tracked>(2, &freed)), 1);
    EXPECT_EQ(list.InsertAt(0, std::make_unique<Tracked>(0, &freed)), 0);
    EXPECT_EQ(list.InsertAt(list.GetCount(), std::make_unique<Tracked>(4, &freed)), 4);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));

    // RemoveAt returns how many elements it removed and destroys the removed one at once, so freed
    // becomes 1.
    EXPECT_EQ(list.RemoveAt(0), 1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
    // After the first removal the list is 1, 2, 3, 4, so index 3 holds 4; then index 1 holds 2,
    // which leaves 1 and 3.
    EXPECT_EQ(list.RemoveAt(3), 1);
    EXPECT_EQ(list.RemoveAt(1), 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(freed, 3);
}

TEST(GrowList, TakeWhereGivesTheIndexesOfRemovalsOneAtATime) {
    int freed = 0;
    GrowList<Tracked> list(3);
    for (int v = 0; v < 10; ++v) list.Append(std::make_unique<Tracked>(v, &freed));
    // The same picks removed one at a time from the front, for comparison.
    const auto picked = [](const Tracked& t) { return t.value % 3 != 1; };
    std::vector<int32_t> oneByOne;
    {
        // A separate counter keeps the copy's destructions out of freed.
        int spare = 0;
        GrowList<Tracked> copy(3);
        for (int v = 0; v < 10; ++v) copy.Append(std::make_unique<Tracked>(v, &spare));
        // i does not advance after a removal, because the next element slides into slot i. Traced:
        // 0 goes at 0; 1 stays, so i becomes 1; 2 and 3 go at 1; 5 and 6 go at 2; 8 and 9 go at 3.
        // This gives 0, 1, 1, 2, 2, 3, 3.
        for (int32_t i = 0; i < copy.GetCount();) {
            if (!picked(*copy.GetAt(i))) {
                ++i;
                continue;
            }
            oneByOne.push_back(i);
            copy.RemoveAt(i);
        }
    }
    std::vector<int> takenValues;
    std::vector<int32_t> indexes;
    // take receives ownership of each element together with the index it held at that moment,
    // which matches oneByOne; because the lambda takes the pointer by value, each element is
    // destroyed when the lambda returns.
    const int32_t taken = list.TakeWhere(picked, [&](std::unique_ptr<Tracked> t, int32_t index) {
        takenValues.push_back(t->value);
        indexes.push_back(index);
    });
    EXPECT_EQ(taken, 7);
    EXPECT_EQ(takenValues, (std::vector<int>{0, 2, 3, 5, 6, 8, 9}));
    EXPECT_EQ(indexes, oneByOne);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(list.GetCount(), 3);
    // The taken elements went to take, which let them go; the kept ones stay.
    EXPECT_EQ(freed, 7);
    // A predicate that never matches takes nothing and leaves the order as it was.
    EXPECT_EQ(list.TakeWhere([](const Tracked&) { return false; },
                             [](std::unique_ptr<Tracked>, int32_t) {}),
              0);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 4, 7}));
}

TEST(GrowList, ClearFreesEveryElementAndKeepsCapacity) {
    int freed = 0;
    GrowList<Tracked> list(4);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 4);
    for (int v = 0; v < 6; ++v) list.Append(std::make_unique<Tracked>(v, &freed));
    list.Clear();
    EXPECT_EQ(freed, 6);
    EXPECT_EQ(list.GetCount(), 0);
    // Six elements with a step of 4 grew the capacity to 8; Clear destroys all six but does not
    // shrink the capacity.
    EXPECT_EQ(list.GetCapacity(), 8);
    EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST(GrowList, DestructionFreesTheElements) {
    int freed = 0;
    {
        GrowList<Tracked> list(3);
        for (int v = 0; v < 5; ++v) list.Append(std::make_unique<Tracked>(v, &freed));
        // RemoveAt frees its element at once; the list's destructor frees the other four when the
        // block ends.
        list.RemoveAt(2);
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 5);
}

}  // namespace
