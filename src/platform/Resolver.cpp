/*
 * Converts IPv4 address text to and from network-byte-order integers, and resolves host names to
 * IPv4 addresses through getaddrinfo, keeping the resolver's order and dropping repeats.
 */
#include "platform/Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

uint32_t InetAddr(const std::string& text) {
    in_addr address{};
    // inet_aton accepts the same forms as inet_addr but tells 255.255.255.255 apart
    // from a failure; the broadcast address is then returned like inet_addr does.
    if (inet_aton(text.c_str(), &address) == 0) return INADDR_NONE_VALUE;
    return address.s_addr;
}

std::string InetNtoa(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

std::vector<uint32_t> LookupHostName(const std::string& name) {
    std::vector<uint32_t> addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo gives one entry per type (stream, datagram, raw), so each
    // address would come back several times.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    // On failure result is not set, so there is nothing to free.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0) return addresses;
    for (addrinfo* p = result; p != nullptr; p = p->ai_next) {
        if (p->ai_family != AF_INET) continue;
        sockaddr_in in{};
        // ai_addr is typed as a plain sockaddr, so the IPv4 form is copied out rather than cast.
        std::memcpy(&in, p->ai_addr, sizeof in);
        bool seen = false;
        // A linear scan keeps each address's first place in the resolver's order.
        for (const uint32_t a : addresses) seen = seen || a == in.sin_addr.s_addr;
        if (!seen) addresses.push_back(in.sin_addr.s_addr);
    }
    freeaddrinfo(result);
    return addresses;
}
