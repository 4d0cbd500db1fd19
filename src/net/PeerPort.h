#pragma once

#include <bit>
#include <cstdint>

// A port number in network byte order, as the socket calls take it (htons).
constexpr uint16_t PeerPort(uint16_t port) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<uint16_t>((port >> 8) | (port << 8));
    }
    return port;
}
