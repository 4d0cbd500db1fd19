// libFuzzer target: arbitrary received bytes through recognition and splitting.
#include <cstdio>
#include <cstdlib>

#include "DatagramFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* broken = CheckDatagram(data, size)) {
        std::fprintf(stderr, "datagram check failed: %s\n", broken);
        std::abort();
    }
    return 0;
}
