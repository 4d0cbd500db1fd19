/*
 * Exercises LineStore, which keeps appended strings and hands them back by index as views. The
 * tests cover order across many blocks, reads past the end, whether earlier views stay valid,
 * Clear, and the memory used per line.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/core/LineStore.h"

namespace {

TEST(LineStoreTest, KeepsLinesOldestFirstAcrossBlocks) {
    LineStore store;
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.At(0), "");
    // Enough lines to fill several blocks, with empty and very long ones among them.
    std::string expected[3000];
    for (int i = 0; i < 3000; ++i) {
        if (i % 500 == 7) {
            expected[i] = std::string(100000 + i, static_cast<char>('a' + i % 26));
        } else if (i % 100 == 3) {
            expected[i] = "";
        } else {
            expected[i] =
                "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 70), '.');
        }
        store.Append(expected[i]);
    }
    ASSERT_EQ(store.Count(), 3000u);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(store.At(static_cast<size_t>(i)), expected[i]) << i;
    // An index equal to Count() reads as an empty string, just as At(0) does on an empty store.
    EXPECT_EQ(store.At(3000), "");
}

TEST(LineStoreTest, TextsStayWhereTheyAreWhileLinesAreAdded) {
    LineStore store;
    store.Append("first");
    const std::string_view first = store.At(0);
    for (int i = 0; i < 10000; ++i) store.Append("some later line of ordinary length");
    EXPECT_EQ(first, "first");
    // The data pointer is the same as before the 10000 appends, so appending never moves stored
    // text and views taken earlier stay valid.
    EXPECT_EQ(first.data(), store.At(0).data());
}

TEST(LineStoreTest, ClearReleasesEverything) {
    LineStore store;
    for (int i = 0; i < 1000; ++i) store.Append("text with bytes \x01\n\x7f and a line feed");
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.MemoryBytes(), 0u);
    store.Append("after");
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.At(0), "after");
}

TEST(LineStoreTest, MemoryPerLineIsTheTextAndASmallIndex) {
    LineStore store;
    const std::string line(60, 'm');
    const size_t lines = 200000;
    for (size_t i = 0; i < lines; ++i) store.Append(line);
    // Each block wastes at most one line's length at its end.
    const double perLine = static_cast<double>(store.MemoryBytes()) / lines;
    // With 60-byte lines the allowed overhead is 16 bytes per line, so 200000 lines may use at
    // most 15.2 million bytes.
    EXPECT_LE(perLine, line.size() + 16.0);
}

}  // namespace
