#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Address texts as the socket library of the original system parses and prints them.
inline constexpr uint32_t INADDR_NONE_VALUE = 0xFFFFFFFFu;

// Parses an IPv4 address text (dotted form, also with fewer parts and in octal or
// hexadecimal, as inet_addr accepts) into network byte order; INADDR_NONE_VALUE
// when the text is not an address.
uint32_t InetAddr(const std::string& text);
// Dotted-decimal text of an address in network byte order.
std::string InetNtoa(uint32_t address);
// The IPv4 addresses of a host name, in network byte order, in resolver order;
// empty when the name does not resolve.
std::vector<uint32_t> LookupHostName(const std::string& name);
