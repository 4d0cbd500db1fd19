/*
 * Replays every file of a fuzz corpus folder through a check, turning each finding into a test
 * failure and counting the files.
 */
#include "support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

size_t ReplayFuzzCorpus(const char* folder, FuzzCheck check) {
    const std::filesystem::path corpus =
        std::filesystem::path(VOSTEL_TEST_DATA).parent_path() / "fuzz" / folder;
    size_t replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        // A heap copy of exactly the file's size, so a read past the end leaves the allocation.
        const auto exact = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), exact.get());
        const char* broken = check(exact.get(), bytes.size());
        EXPECT_EQ(broken, nullptr) << file.path().filename() << ": " << broken;
        ++replayed;
    }
    return replayed;
}
