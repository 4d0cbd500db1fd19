#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../../fuzz/DatagramFuzz.h"

// The committed fuzz corpus, replayed in the normal build: every input goes
// through the same checks as under the fuzzer, from a buffer of its exact size.
TEST(FuzzCorpus, EveryInputPassesTheDatagramChecks) {
    const std::filesystem::path corpus =
        std::filesystem::path(VOSTEL_TEST_DATA).parent_path() / "fuzz" / "corpus";
    size_t replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        // A separate allocation of exactly the input's size, so a read past its end
        // is caught under the address sanitizer.
        const auto exact = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const char* broken = CheckDatagram(exact.get(), bytes.size());
        EXPECT_EQ(broken, nullptr) << file.path().filename() << ": " << broken;
        ++replayed;
    }
    EXPECT_GE(replayed, 10u);
}
