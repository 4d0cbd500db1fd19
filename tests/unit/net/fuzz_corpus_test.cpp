#include "support/fuzz_corpus.h"

#include <gtest/gtest.h>

#include "../../fuzz/DatagramFuzz.h"

// The committed corpus of the datagram fuzz target, replayed in the normal build.
TEST(FuzzCorpus, EveryInputPassesTheDatagramChecks) {
    EXPECT_GE(ReplayFuzzCorpus("corpus", CheckDatagram), 10u);
}
