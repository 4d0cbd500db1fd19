#pragma once

#include <string>

// The directory of the running executable with its trailing '/', or the empty
// text when it cannot be found.
std::string ExecutableDir();
