#pragma once

#include <fstream>
#include <string>

namespace platform {

// Writes a text file line by line (traces, reports). The folder must exist: it is never made.
class LineWriter {
public:
    explicit LineWriter(const std::string& path);
    bool IsOpen() const { return _out.is_open() && _out.good(); }  // false after a failed write
    void Write(const std::string& line);
    bool Flush();                                        // false when the lines did not all land
    const std::string& Error() const { return _error; }  // why it could not open or write
    const std::string& Path() const { return _path; }

private:
    void NoteFailure();

    std::string _path;
    std::ofstream _out;
    std::string _error;
};

// Reads a whole text file; false when it cannot be read. The page reads the files built into its
// program instead (platform/web/WebFiles.cpp): it has no file system.
bool ReadTextFile(const std::string& path, std::string& text);

// The folder that is to hold path when it does not exist (or is no folder); empty otherwise.
std::string MissingFolderFor(const std::string& path);

}  // namespace platform
