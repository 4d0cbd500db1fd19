/*
 * Reads and writes whole files as raw bytes, in binary mode so that no line endings are
 * translated.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <sstream>

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
