#ifdef __EMSCRIPTEN__

#include "platform/web/WebFiles.h"

#include <string>
#include <utility>

#include "platform/text/TextFile.h"

namespace platform {

// The page's files are those in its program; any other path cannot be read, as a missing file.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes) {
    for (size_t i = 0; i < PageFileCount; ++i)
        if (path == PageFiles[i].path) {
            if (PageFiles[i].size > maxBytes) {
                error = path + ": is larger than the most it may be";
                return false;
            }
            text.assign(reinterpret_cast<const char*>(PageFiles[i].bytes), PageFiles[i].size);
            return true;
        }
    error = path + ": cannot read the file: not one of the page's files";
    return false;
}

// The page has no file system to write into: every output is refused, naming its path, as a
// path that cannot take one is natively.
OutputFile::OutputFile(std::string path, Sync sync) : _path(std::move(path)), _sync(sync) {
    Open();
}

OutputFile::~OutputFile() = default;

void OutputFile::Open() {
    Fail("cannot be written: the page has no files", 0);
}

bool OutputFile::Write(const void*, size_t) {
    return false;
}

bool OutputFile::CanRewrite() const {
    return false;
}

bool OutputFile::Rewrite(uint64_t, const void*, size_t) {
    return false;
}

bool OutputFile::Commit() {
    return false;
}

void OutputFile::Abandon() {}

void OutputFile::Fail(const std::string& what, int) {
    if (_error.empty()) _error = _path + ": " + what;
}

bool OutputFile::WriteWhole(const std::string& path, const std::string&, std::string& error,
                            Sync sync) {
    error = OutputFile(path, sync).Error();
    return false;
}

void OutputFile::RemoveStaleTemporaries(const std::string&) {}

}  // namespace platform

#endif
