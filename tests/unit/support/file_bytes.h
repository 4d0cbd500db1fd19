#pragma once

#include <string>

// Whole files as bytes, for tests that compare what the program wrote.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
