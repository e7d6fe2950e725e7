#pragma once

#include <string>

namespace platform {

// One writer at a time in a folder: a lock file in it, locked with flock. The kernel unlocks it
// when its holder ends, however it ends, so a killed writer never leaves the folder locked.
class FolderLock {
public:
    static constexpr const char* FileName = ".lock";

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Locks the folder, which must exist; false with the reason when another process holds the
    // lock (naming it) or the lock file cannot be made.
    bool Take(const std::string& folder, std::string& error);
    void Release();  // unlocks and removes the lock file
    bool Held() const { return _fd >= 0; }

private:
    int _fd = -1;
    std::string _path;
};

}  // namespace platform
