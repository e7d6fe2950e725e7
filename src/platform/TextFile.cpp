/*
 * Writes and reads whole text files in binary mode, so line ends stay exactly as given on each
 * platform.
 */
#include "platform/TextFile.h"

#include <filesystem>
#include <sstream>

namespace platform {

LineWriter::LineWriter(const std::string& path) : _path(path) {
    // A folder that cannot be created raises nothing; the open then fails and IsOpen() turns
    // false.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    _out.open(path, std::ios::binary | std::ios::trunc);
}

void LineWriter::Write(const std::string& line) {
    _out << line << '\n';
}

bool ReadTextFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    // An empty file still succeeds, with empty text.
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace platform
