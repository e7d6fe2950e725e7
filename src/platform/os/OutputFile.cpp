#ifndef __EMSCRIPTEN__  // the page's outputs: platform/web/WebFiles.cpp

#include "platform/os/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "platform/os/Paths.h"

namespace platform {

namespace {

constexpr size_t BufferBytes = 64 * 1024;  // written out whenever this much has gathered
constexpr int CreateAttempts = 16;         // fresh random names tried before giving up
constexpr mode_t FileMode = 0644;          // before the umask

std::string Reason(int error) {
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

std::string FolderOf(const std::string& path) {
    const std::string parent = ParentOf(path);
    return parent.empty() ? std::string(".") : parent;
}

// Sixteen hex digits from the system's random source: a name nobody can guess ahead.
std::string RandomName() {
    static std::random_device source;
    const uint64_t value = (uint64_t{source()} << 32) ^ uint64_t { source() };
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Why a path that is neither a file, a character device nor a FIFO cannot take an output.
std::string Refusal(mode_t mode) {
    if (S_ISLNK(mode)) return "is a symbolic link: an output is never written through one";
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISBLK(mode)) return "is a block device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is neither a file, a character device nor a FIFO";
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The temporary files of outputs in progress, for a run ended by a signal (Ctrl-C, a kill) to
// remove on its way out. Kept in plain memory that a signal handler may read at any moment: a
// slot's path is complete before its flag says so.
constexpr int TemporarySlots = 64;  // outputs open at once; more go unlisted
struct TemporarySlot {
    volatile sig_atomic_t used;
    char path[4096];
};
TemporarySlot temporaries[TemporarySlots];
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTemporariesAndEnd(int signal) {
    for (TemporarySlot& slot : temporaries)
        if (slot.used) unlink(slot.path);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

// Taken over only where nobody else handles the signal (a window's library turns Ctrl-C into
// a quit of its own, which ends the run as usual) nor ignores it.
void HandleEndingSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal : EndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction ours {};
        ours.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&ours.sa_mask);
        sigaction(signal, &ours, nullptr);
    }
}

int ListTemporary(const std::string& path) {
    if (path.size() >= sizeof temporaries[0].path) return -1;
    HandleEndingSignals();
    for (int i = 0; i < TemporarySlots; ++i) {
        if (temporaries[i].used) continue;
        std::memcpy(temporaries[i].path, path.c_str(), path.size() + 1);
        temporaries[i].used = 1;
        return i;
    }
    return -1;
}

void UnlistTemporary(int slot) {
    if (slot >= 0) temporaries[slot].used = 0;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

OutputFile::OutputFile(std::string path, Sync sync) : _path(std::move(path)), _sync(sync) {
    Open();
}

OutputFile::~OutputFile() {
    Abandon();
}

void OutputFile::Open() {
    if (_path.empty() || FileNameOf(_path).empty()) {
        Fail("is not a file's name", 0);
        return;
    }
    struct stat status;
    if (lstat(_path.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            OpenTemporary();
            return;
        }
        Fail("cannot look at it", errno);
        return;
    }
    if (S_ISREG(status.st_mode)) {
        OpenTemporary();
    } else if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        OpenDirect();
    } else {
        Fail(Refusal(status.st_mode), 0);
    }
}

void OutputFile::OpenTemporary() {
    const std::string folder = FolderOf(_path);
    const std::string prefix =
        _path + ".tmp." + std::to_string(static_cast<long long>(getpid())) + ".";
    RemoveStaleTemporaries(_path);
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const std::string name = prefix + RandomName();
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
        if (fd >= 0) {
            _fd = fd;
            _temporary = name;
            _slot = ListTemporary(name);
            return;
        }
        if (errno == EEXIST) continue;  // someone holds that name: draw another
        const int error = errno;
        if (error == ENOENT && !IsFolder(folder)) {
            Fail("the folder " + folder + " does not exist", 0);
        } else {
            Fail("cannot create a file beside it", error);
        }
        return;
    }
    Fail("cannot create a file beside it", EEXIST);
}

void OutputFile::OpenDirect() {
    // Without O_NONBLOCK, opening a FIFO that nobody reads waits for ever.
    const int fd = open(_path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno == ENXIO ? "is a FIFO that nobody reads" : "cannot open it",
             errno == ENXIO ? 0 : errno);
        return;
    }
    struct stat status;
    // Between the look and the open, another kind of file may have taken the path.
    if (fstat(fd, &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
        close(fd);
        Fail("changed while it was opened", 0);
        return;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    _fd = fd;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (!IsOpen()) return false;
    _buffer.append(static_cast<const char*>(data), size);
    return _buffer.size() < BufferBytes || FlushBuffer();
}

bool OutputFile::FlushBuffer() {
    if (!IsOpen()) return false;
    if (!WriteAll(_fd, _buffer.data(), _buffer.size())) {
        Fail("writing failed", errno);
        return false;
    }
    _buffer.clear();
    return true;
}

bool OutputFile::CanRewrite() const {
    return IsOpen() && lseek(_fd, 0, SEEK_CUR) >= 0;
}

bool OutputFile::Rewrite(uint64_t offset, const void* data, size_t size) {
    if (!FlushBuffer()) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(_fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail("writing failed", n == 0 ? EIO : errno);
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool OutputFile::Commit() {
    if (!FlushBuffer()) return false;
    // Some file systems tell of a failed write only at the sync or the close.
    if (_sync == Sync::Disk && !_temporary.empty() && fsync(_fd) != 0) {
        Fail("writing failed", errno);
        return false;
    }
    const int fd = _fd;
    _fd = -1;
    if (close(fd) != 0 && errno != EINTR) {
        Fail("writing failed", errno);
        return false;
    }
    if (_temporary.empty()) return true;  // a device or a FIFO: written where it is

    // A link or a device that took the path while the file was written is left as it is.
    struct stat status;
    if (lstat(_path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        Fail("was taken by another kind of file while it was written, and is left as it is", 0);
        return false;
    }
    if (std::rename(_temporary.c_str(), _path.c_str()) != 0) {
        Fail("replacing it with " + _temporary + " failed", errno);
        return false;
    }
    // Unlisted only now: a signal before the rename still finds the temporary to remove.
    UnlistTemporary(_slot);
    _slot = -1;
    _temporary.clear();
    if (_sync == Sync::Disk) SyncFolder(FolderOf(_path));  // the rename lives in the folder
    return true;
}

void OutputFile::Abandon() {
    if (_fd >= 0) close(_fd);
    _fd = -1;
    _buffer.clear();
    if (!_temporary.empty()) unlink(_temporary.c_str());
    _temporary.clear();
    UnlistTemporary(_slot);
    _slot = -1;
}

void OutputFile::Fail(const std::string& what, int error) {
    if (_error.empty()) _error = _path + ": " + what + Reason(error);
    Abandon();
}

bool OutputFile::WriteWhole(const std::string& path, const std::string& text, std::string& error,
                            Sync sync) {
    OutputFile file(path, sync);
    if (file.Write(text) && file.Commit()) return true;
    error = file.Error();
    return false;
}

void OutputFile::RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = FileNameOf(path) + ".tmp.";
    for (const std::string& name : FolderEntries(folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || pid == getpid() || end == nullptr || *end != '.') continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            RemovePath(JoinPath(folder, name));  // a link goes itself, never what it points at
    }
}

}  // namespace platform

#endif
