#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../../fuzz/ProfileFuzz.h"

// The committed corpus of the settings-file fuzz target, replayed in the normal build:
// every input goes through the same checks as under the fuzzer, from a buffer of its
// exact size.
TEST(ProfileFuzzCorpus, EveryInputPassesTheReadAndWriteChecks) {
    const std::filesystem::path corpus =
        std::filesystem::path(VOSTEL_TEST_DATA).parent_path() / "fuzz" / "corpus-profile";
    size_t replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        const auto exact = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const char* broken = CheckProfile(exact.get(), bytes.size());
        EXPECT_EQ(broken, nullptr) << file.path().filename() << ": " << broken;
        ++replayed;
    }
    EXPECT_GE(replayed, 10u);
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
