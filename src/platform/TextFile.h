#pragma once

#include <fstream>
#include <string>

namespace platform {

// Writes a text file line by line (traces, reports); the folder is created when missing.
class LineWriter {
public:
    explicit LineWriter(const std::string& path);
    bool IsOpen() const { return _out.is_open() && _out.good(); }
    void Write(const std::string& line);
    void Flush() { _out.flush(); }
    const std::string& Path() const { return _path; }

private:
    std::string _path;
    std::ofstream _out;
};

// Reads a whole text file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

}  // namespace platform
