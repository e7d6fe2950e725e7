/*
 * Reads a whole file into memory under a size limit, and holds two small helpers for writing lines
 * and finding a missing folder. ReadTextFile checks the path, opens it, checks the descriptor
 * again and reads into a buffer of its own, so the caller's text is untouched on failure.
 * Emscripten builds leave that function out here.
 */
#include "platform/text/TextFile.h"

#include "platform/os/Paths.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#endif

namespace platform {

void LineWriter::Write(const std::string& line) {
    _file.Write(line);
    _file.Write("\n", 1);
}

#ifndef __EMSCRIPTEN__
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// 256u << 20 is shown as "256 MB", 1000000 as "1000000 bytes".
std::string Amount(size_t bytes) {
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MB"
                                   : std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes) {
    const auto fail = [&](const std::string& what, int code) {
        error = path + ": " + what + (code != 0 ? std::string(": ") + std::strerror(code) : "");
        return false;
    };
    // Looked at before it is opened: opening a FIFO waits for a writer, and a device may act.
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return fail("cannot read the file", errno);
    if (!S_ISREG(status.st_mode))
        return fail(std::string("is ") + KindOf(status.st_mode) + ", not a file", 0);
    // If a FIFO has taken the file's place since the check, O_NONBLOCK keeps open from waiting for
    // a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("cannot read the file", errno);
    // Asks about the descriptor, since the path may have come to name something else; the size
    // used below comes from here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return fail("is not a regular file", 0);
    }
    const std::string tooLarge = "is larger than " + Amount(maxBytes) + ", the most it may be";
    if (static_cast<uint64_t>(status.st_size) > maxBytes) {
        close(fd);
        return fail(tooLarge, 0);
    }
    // The file may grow while it is read: one byte past the limit says it did.
    std::string read(static_cast<size_t>(status.st_size) + 1, '\0');
    size_t done = 0;
    while (true) {
        // A file of 10 bytes gets a buffer of 11, so the end is seen without growing. One that
        // reports size 0 but has contents grows from 1 to 4098, and so on up to maxBytes + 1;
        // filling that proves it too large.
        if (done == read.size()) {
            if (read.size() > maxBytes) break;
            read.resize(std::min(maxBytes + 1, read.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close, which may change errno.
            const int code = errno;
            close(fd);
            return fail("reading failed", code);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done > maxBytes) return fail(tooLarge, 0);
    read.resize(done);
    text = std::move(read);
    return true;
}
#endif

// A path without a parent part gives an empty result, as there is no folder to name.
std::string MissingFolderFor(const std::string& path) {
    const std::string parent = ParentOf(path);
    if (parent.empty()) return std::string();
    return IsFolder(parent) ? std::string() : parent;
}

}  // namespace platform
