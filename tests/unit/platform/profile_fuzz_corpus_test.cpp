#include <gtest/gtest.h>

#include "../../fuzz/ProfileFuzz.h"
#include "support/fuzz_corpus.h"

// The committed corpus of the settings-file fuzz target, replayed in the normal build.
TEST(ProfileFuzzCorpus, EveryInputPassesTheReadAndWriteChecks) {
    EXPECT_GE(ReplayFuzzCorpus("corpus-profile", CheckProfile), 10u);
}

// The checks themselves find the faults they are there for: a text in which a written
// value would not read back is reported, not passed.
TEST(ProfileFuzzCorpus, TheChecksCatchAValueThatDoesNotReadBack) {
    using profile_fuzz::CheckWrite;
    using profile_fuzz::ReadAll;
    const std::string text = "[Main]\nA=1\nB=2\n";
    const auto before = ReadAll(text);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(CheckWrite(text, before, "Main", "A", " padded "), nullptr);
    // A key name that reads as a section header: the key cannot be found again.
    EXPECT_STREQ(CheckWrite(text, before, "Main", "[A]", "x"), "the value does not read back");
}
