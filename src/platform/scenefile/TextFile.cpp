/*
 * Writes and reads text files as raw bytes. A LineWriter checks the folder, then opens the file,
 * and after the first failure every later Write is dropped, so callers can write freely and learn
 * the outcome from Flush and Error.
 */
#include "platform/scenefile/TextFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace platform {

LineWriter::LineWriter(const std::string& path) : _path(path) {
    const std::string missing = MissingFolderFor(path);
    if (!missing.empty()) {
        _error = "the folder " + missing + " does not exist";
        return;
    }
    // A failed open need not set errno, and a value left by an earlier call would then be reported
    // as the reason.
    errno = 0;
    _out.open(path, std::ios::binary | std::ios::trunc);
    if (!_out.is_open()) NoteFailure();
}

void LineWriter::Write(const std::string& line) {
    if (!IsOpen()) return;
    _out << line << '\n';
    if (!_out.good()) NoteFailure();
}

bool LineWriter::Flush() {
    if (!IsOpen()) return false;
    _out.flush();
    if (!_out.good()) NoteFailure();
    return IsOpen();
}

void LineWriter::NoteFailure() {
    // The stream keeps no reason of its own; the system's last one is the write's or the open's.
    if (_error.empty()) _error = errno != 0 ? std::strerror(errno) : "the file cannot be written";
}

#ifndef __EMSCRIPTEN__
bool ReadTextFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}
#endif

std::string MissingFolderFor(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part; it lands in the current folder, which counts as
    // present.
    if (parent.empty()) return std::string();
    std::error_code error;
    // The overload with an error code does not throw; a folder that cannot be examined counts as
    // missing.
    return std::filesystem::is_directory(parent, error) ? std::string() : parent.string();
}

}  // namespace platform
