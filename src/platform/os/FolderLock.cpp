#include "platform/os/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// A holder removes the lock file before it unlocks, so a lock taken on a file that is no longer
// at the path is stale and taken again; a few rounds settle any such race.
constexpr int LockRounds = 8;

std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "another process";
    std::string pid(text, static_cast<size_t>(n));
    if (pid.find_first_not_of("0123456789") != std::string::npos) return "another process";
    return "process " + pid;
}

}  // namespace

bool FolderLock::Take(const std::string& folder, std::string& error) {
    Release();
    const std::string path = folder + "/" + FileName;
    for (int round = 0; round < LockRounds; ++round) {
        // Never through a planted link, and never handed on to the child processes.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            error = path + ": cannot make the lock file: " + std::strerror(errno);
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            error = why == EWOULDBLOCK ? folder + ": " + HolderOf(fd) +
                                             " is writing into this folder (it holds " + path + ")"
                                       : path + ": cannot lock: " + std::strerror(why);
            close(fd);
            return false;
        }
        struct stat held = {}, named = {};
        if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // The holder's process id, for a second writer's message; the lock holds without.
            const std::string pid = std::to_string(getpid());
            const bool named = ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) ==
                                                            static_cast<ssize_t>(pid.size());
            static_cast<void>(named);
            _fd = fd;
            _path = path;
            return true;
        }
        close(fd);
    }
    error = path + ": cannot lock: the lock file keeps changing";
    return false;
}

void FolderLock::Release() {
    if (_fd < 0) return;
    unlink(_path.c_str());
    close(_fd);
    _fd = -1;
    _path.clear();
}

}  // namespace platform
