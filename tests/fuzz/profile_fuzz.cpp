// libFuzzer target: arbitrary settings-file texts through the reader and the writer.
#include <cstdio>
#include <cstdlib>

#include "ProfileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* broken = CheckProfile(data, size)) {
        std::fprintf(stderr, "profile check failed: %s\n", broken);
        std::abort();
    }
    return 0;
}
