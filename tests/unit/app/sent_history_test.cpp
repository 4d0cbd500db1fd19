/*
 * Tests recall of sent lines. RememberSentLine stores a line in State.SentHistory and puts
 * HistoryCursor one past the newest entry. HistoryKeyDown moves the cursor on VK_UP or VK_DOWN and
 * returns the line to show, or no value for any other key. SetUp and TearDown give each test fresh
 * state.
 */
#include <gtest/gtest.h>

#include "app/ProgramState.h"
#include "app/SentHistory.h"

namespace {

class SentHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { InitState(); }
    void TearDown() override { FreeState(); }

    // What a successful send leaves behind.
    static void Sent(const std::string& line) { ASSERT_TRUE(RememberSentLine(line)); }
    // Presses the key on an input line holding text; returns what it shows then.
    static std::string Press(int key, std::string& text) {
        // No value leaves the typed text as it was, like an input line that changes only when a
        // key yields a line.
        if (auto shown = HistoryKeyDown(key)) text = *shown;
        return text;
    }
};

TEST_F(SentHistoryTest, EmptyHistoryKeepsWhatIsTyped) {
    std::string line = "typing";
    EXPECT_EQ(Press(VK_UP, line), "typing");
    EXPECT_EQ(Press(VK_DOWN, line), "typing");
    // With no history, neither key moves the cursor from 0.
    EXPECT_EQ(State.HistoryCursor, 0);
}

TEST_F(SentHistoryTest, AlphaBetaGammaWalk) {
    for (const char* s : {"alpha", "beta", "gamma"}) Sent(s);
    std::string line = "draft";
    struct Step {
        int Key;
        const char* Shows;
        int32_t Cursor;
    };
    // After three sends the cursor is 3. Up goes to 2, 1 and 0 and stops at the oldest. Down goes
    // back to 3, one past the newest, where it shows an empty line rather than the draft, and
    // stops there.
    const Step walk[] = {
        {VK_UP, "gamma", 2},  {VK_UP, "beta", 1},    {VK_UP, "alpha", 0}, {VK_UP, "alpha", 0},
        {VK_DOWN, "beta", 1}, {VK_DOWN, "gamma", 2}, {VK_DOWN, "", 3},    {VK_DOWN, "", 3},
    };
    int n = 0;
    for (const auto& step : walk) {
        SCOPED_TRACE(n++);
        EXPECT_EQ(Press(step.Key, line), step.Shows);
        EXPECT_EQ(State.HistoryCursor, step.Cursor);
    }
    EXPECT_EQ(State.SentHistory->GetCount(), 3);
}

TEST_F(SentHistoryTest, OtherKeysDoNothingAndEditsOfARecalledLineAreLost) {
    for (const char* s : {"alpha", "beta"}) Sent(s);
    std::string line;
    Press(VK_UP, line);
    line += " edited";
    for (int key : {37, 39, 13, 33, 34, int{'A'}}) {  // Left, Right, Enter, PgUp, PgDn, A
        EXPECT_FALSE(HistoryKeyDown(key).has_value()) << key;
    }
    // The cursor stayed on beta through all the other keys.
    EXPECT_EQ(State.HistoryCursor, 1);
    EXPECT_EQ(Press(VK_UP, line), "alpha");
    EXPECT_EQ(Press(VK_DOWN, line), "beta");
    // The edit on the recalled line was never stored, so the entry still reads beta.
    EXPECT_EQ(State.SentHistory->GetAt(1)->Line, "beta");
}

TEST_F(SentHistoryTest, ResendingARecalledLineRepeatsItAsTheNewest) {
    for (const char* s : {"alpha", "beta"}) Sent(s);
    std::string line;
    Press(VK_UP, line);
    Press(VK_UP, line);
    Sent(line);  // ClearInput off: the text stays, the cursor after the newest
    // Sending the recalled alpha appends it as a third entry, so Up shows it first (index 2) and
    // then beta (index 1).
    EXPECT_EQ(State.HistoryCursor, 3);
    EXPECT_EQ(Press(VK_UP, line), "alpha");
    EXPECT_EQ(Press(VK_UP, line), "beta");
}

}  // namespace
