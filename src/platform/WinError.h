#pragma once

#include <cstdint>

// Windows error codes for failures that the program reports by number, mapped
// from errno in one table: file codes (GetLastError) and socket codes
// (WSAGetLastError) of the same failure.
uint32_t FileErrorFromErrno(int error);
int SocketErrorFromErrno(int error);

// The code of the last failure on this thread, as the program reports it.
uint32_t GetLastError();
void SetLastError(uint32_t code);
int WSAGetLastError();
void WSASetLastError(int code);
