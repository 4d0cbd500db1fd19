#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// File permissions bind every user but root, and the tests run as root. The folder and
// file tests that are about permissions therefore run their body in a child process as
// the unprivileged user "nobody".
inline constexpr uid_t kUnprivilegedUser = 65534;

// Runs body in a forked child, as kUnprivilegedUser (with its group and no others)
// when the tests run as root, as the current user otherwise. Gives body's result
// (0 to 254), or -1 when the child could not take the user or did not end by itself.
int RunAsUnprivilegedUser(const std::function<int()>& body);

// A new folder that the unprivileged user can reach: directly under /tmp, since the
// usual temporary folder may sit in a home folder that others cannot enter.
std::string MakeReachableTempDir(const std::string& prefix);
