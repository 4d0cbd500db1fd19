/*
 * Start-up and clean-up do nothing; closing skips descriptors below 1.
 */
#include "platform/Sockets.h"

#include <unistd.h>

int WSAStartup(uint16_t) {
    return 0;
}

void WSACleanup() {}

void closesocket(int socket) {
    if (socket > 0) close(socket);
}
