#pragma once

#include <string>
#include <string_view>

// The chat log as the program keeps it: opened for writing at its end, created
// when missing, and held with an exclusive write lock so that a second writer is
// refused while readers are not. Every write goes to the file at once.

// Opens path and takes the lock. Returns the descriptor (never 0), or 0 when the
// file cannot be opened or another writer holds it; GetLastError() then gives the
// Windows code (32 for a file held by another writer, 3 for a missing folder).
int OpenLogForAppend(const std::string& path);
// Writes bytes at the end of the file with one write call; a failure is not reported.
void WriteLogBytes(int handle, std::string_view bytes);
// Closes the file and so releases the lock.
void CloseLogHandle(int handle);
