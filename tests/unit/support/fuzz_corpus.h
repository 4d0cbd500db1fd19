#pragma once

#include <cstddef>
#include <cstdint>

// Replays a committed fuzz corpus (a folder under tests/fuzz/) in the normal build:
// every input goes through the fuzz target's checks from a buffer of exactly its
// size, so a read past its end is caught under the address sanitizer. A check
// returns null or what it found broken; each finding is a test failure. Returns
// how many inputs were replayed.
using FuzzCheck = const char* (*)(const uint8_t* data, size_t size);
size_t ReplayFuzzCorpus(const char* folder, FuzzCheck check);
