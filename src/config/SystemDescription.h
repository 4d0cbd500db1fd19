#pragma once

#include <string>

#include "platform/VersionInfo.h"

// The one-line system description sent to peers in every identity reply, e.g.
// "Windows NT v5.1 build 2600 (Service Pack 2)" or "Unknow v6.1 build 0 (Linux 6.1.0)".
std::string SystemTextFromVersion(const OSVERSIONINFOA& info);

// Builds SystemText once from the system's version record.
void DescribeSystem();
