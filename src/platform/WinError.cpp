/*
 * Turns errno values into the numeric file and socket error codes the program reports, using one
 * table that is scanned from the top, and keeps the last code of each kind per thread. Callers
 * pick a code with FileErrorFromErrno or SocketErrorFromErrno and store it with SetLastError or
 * WSASetLastError. GetLastError and WSAGetLastError read back only what the same thread stored.
 */
#include "platform/WinError.h"

#include <cerrno>

namespace {

struct ErrorRow {
    int error;
    uint32_t file;  // 0: no file code of its own, the generic one is used
    int socket;     // 0: no socket code of its own
};

// errno, Windows file error, Windows socket error.
constexpr ErrorRow kErrorTable[] = {
    {ENOENT, 2, 0},           {ENOTDIR, 3, 0},           {ENAMETOOLONG, 206, 10063},
    {EACCES, 5, 10013},       {EPERM, 5, 10013},         {EISDIR, 5, 0},
    {EROFS, 19, 0},           {EAGAIN, 32, 10035},       {EBUSY, 32, 0},
    {ETXTBSY, 32, 0},         {EEXIST, 80, 0},           {ENOSPC, 112, 0},
    {EMFILE, 4, 10024},       {ENFILE, 4, 10024},        {ENOMEM, 8, 10055},
    {ENOBUFS, 8, 10055},      {EBADF, 6, 10009},         {EINVAL, 87, 10022},
    {EFAULT, 487, 10014},     {EINTR, 0, 10004},         {EIO, 1117, 0},
    {EADDRINUSE, 0, 10048},   {EADDRNOTAVAIL, 0, 10049}, {EAFNOSUPPORT, 0, 10047},
    {ENOTSOCK, 0, 10038},     {EMSGSIZE, 0, 10040},      {EPROTONOSUPPORT, 0, 10043},
    {EPROTOTYPE, 0, 10041},   {ENOPROTOOPT, 0, 10042},   {EOPNOTSUPP, 0, 10045},
    {ENETDOWN, 0, 10050},     {ENETUNREACH, 0, 10051},   {EHOSTUNREACH, 0, 10065},
    {ECONNREFUSED, 0, 10061}, {ECONNRESET, 0, 10054},    {ETIMEDOUT, 0, 10060},
    {EDESTADDRREQ, 0, 10039}, {EISCONN, 0, 10056},       {ENOTCONN, 0, 10057},
};

// Used for any errno that has no row, or whose row has 0 in the file column.
constexpr uint32_t kGenericFileError = 31;  // a device attached to the system is not functioning
constexpr int kGenericSocketError = 10022;  // invalid argument

// These are thread_local, so a code set on one thread is never seen by another, and each thread
// starts at 0.
thread_local uint32_t tLastError = 0;
thread_local int tLastSocketError = 0;

}  // namespace

uint32_t FileErrorFromErrno(int error) {
    for (const auto& row : kErrorTable) {
        // The first row with this errno and a nonzero file code wins. EINTR's file column is 0, so
        // it gives 31 here, while SocketErrorFromErrno gives it 10004.
        if (row.error == error && row.file != 0) return row.file;
    }
    return kGenericFileError;
}

int SocketErrorFromErrno(int error) {
    for (const auto& row : kErrorTable) {
        // ENOENT has no socket code, so it falls through to 10022, the same code EINVAL maps to.
        if (row.error == error && row.socket != 0) return row.socket;
    }
    return kGenericSocketError;
}

uint32_t GetLastError() {
    return tLastError;
}
void SetLastError(uint32_t code) {
    tLastError = code;
}
int WSAGetLastError() {
    return tLastSocketError;
}
void WSASetLastError(int code) {
    tLastSocketError = code;
}
