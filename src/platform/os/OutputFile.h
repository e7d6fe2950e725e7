#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// One output file, in place whole or not at all: every file the game writes goes through it.
// Where nothing is, or a regular file is, the bytes go into a new temporary file beside the
// path ("NAME.tmp.<process>.<random>", created exclusively, never through a symbolic link),
// and Commit renames it over the path; until then, and for good when the output is abandoned
// or a write fails, the path keeps what it held. A character device or a FIFO at the path
// (/dev/null, a pipe that someone reads) is written directly and never replaced. A symbolic
// link at the path is refused, as is a folder or any other kind of file: an output is never
// written through a link, nor put in its place. A run ended by Ctrl-C or a kill removes its
// temporary files on its way out; one that dies otherwise leaves them for the next write of the
// same path to remove.
class OutputFile {
public:
    enum class Sync { None, Disk };  // Disk: the bytes, then the rename, on the disk

    explicit OutputFile(std::string path, Sync sync = Sync::None);
    ~OutputFile();  // what was not committed is abandoned
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsOpen() const { return _fd >= 0; }  // false once refused, failed, committed or abandoned
    bool Write(const void* data, size_t size);  // buffered; false once anything has failed
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    bool CanRewrite() const;  // false for a pipe: what is written there cannot be changed
    bool Rewrite(uint64_t offset, const void* data, size_t size);  // over bytes already written
    bool Commit();   // the output in place at the path; false, with Error(), when it is not
    void Abandon();  // the temporary file goes; the path keeps what it held
    const std::string& Path() const { return _path; }
    const std::string& Error() const { return _error; }  // "PATH: what went wrong", or empty

    // The whole text through one OutputFile; false, with error saying why, when not written.
    static bool WriteWhole(const std::string& path, const std::string& text, std::string& error,
                           Sync sync = Sync::None);
    // Removes temporary files of path left by processes that died before their commit.
    static void RemoveStaleTemporaries(const std::string& path);

private:
    void Open();
    void OpenTemporary();
    void OpenDirect();
    bool FlushBuffer();
    void Fail(const std::string& what, int error);  // keeps the first failure, abandons the output

    std::string _path;
    Sync _sync;
    std::string _temporary;  // empty when the path itself is written
    int _slot = -1;          // where a run ended by a signal finds the temporary to remove
    int _fd = -1;
    std::string _buffer;
    std::string _error;
};

}  // namespace platform
