#pragma once

#include <cstdint>

// The socket library start and end. Starting cannot fail on this system; the
// calls stay so that the start-up and shut-down order reads as it runs.
int WSAStartup(uint16_t version);
void WSACleanup();
// Closes a socket descriptor; 0 (no socket) is ignored.
void closesocket(int socket);
