#pragma once

#include <cstddef>
#include <string>

#include "platform/os/OutputFile.h"

namespace platform {

// Writes a text file line by line (traces, recordings), through an OutputFile: the file is in
// place once Commit has put it there, never half. The folder must exist: it is never made.
class LineWriter {
public:
    explicit LineWriter(const std::string& path) : _file(path) {}
    bool IsOpen() const { return _file.IsOpen(); }  // false once a write failed
    void Write(const std::string& line);
    bool Commit() { return _file.Commit(); }  // false when the lines did not all land
    const std::string& Error() const { return _file.Error(); }  // "PATH: why", naming the path
    const std::string& Path() const { return _file.Path(); }

private:
    OutputFile _file;
};

// The most a file read whole may hold, unless its reader says otherwise: room for the largest
// scene, recording or sweep table, and a stop for /dev/zero or a runaway file.
constexpr size_t DefaultReadLimit = 256u << 20;  // bytes

// Reads a whole regular file of at most maxBytes; false, with error saying why ("PATH: is a
// FIFO, not a file", "PATH: is larger than 256 MB, the most it may be"), when it cannot. A FIFO or
// a device is never opened for reading, so a read cannot wait for ever. The page reads the files
// built into its program instead (platform/web/WebFiles.cpp): it has no file system.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error,
                  size_t maxBytes = DefaultReadLimit);
inline bool ReadTextFile(const std::string& path, std::string& text) {
    std::string error;
    return ReadTextFile(path, text, error);
}

// The folder that is to hold path when it does not exist (or is no folder); empty otherwise.
std::string MissingFolderFor(const std::string& path);

}  // namespace platform
