/*
 * Splits and joins slash-separated paths as plain text, and asks the system what stands at them
 * through stat, lstat, mkdir and readdir. The text functions never touch the disk; MakeFolders
 * uses both kinds, climbing with ParentOf and testing with IsFolder. Nothing is kept between
 * calls, so an answer about the disk holds only for the moment it was taken.
 */
#include "platform/os/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr mode_t FolderMode = 0777;  // before the umask

size_t LastNonSlash(const std::string& path, size_t end) {
    while (end > 0 && path[end - 1] == '/') --end;
    return end;
}

}  // namespace

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // A run of slashes counts as one separator: in "a//b" the last slash is at 2, the cut moves
    // back to 1 and the parent is "a". In "//c" it reaches 0, which means the root.
    const size_t end = LastNonSlash(path, slash);
    return end == 0 ? std::string("/") : path.substr(0, end);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // ParentOf gives "" for a bare name, and joining that back must not turn it into "/name".
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsFolder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool PathTaken(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

bool MakeFolders(const std::string& path, std::string& error) {
    if (path.empty() || IsFolder(path)) return true;
    const std::string parent = ParentOf(path);
    // Parents come first, as mkdir makes one level only. "/" is its own parent, so parent != path
    // is what ends the climb there.
    if (!parent.empty() && parent != path && !MakeFolders(parent, error)) return false;
    if (mkdir(path.c_str(), FolderMode) == 0) return true;
    // Kept at once, because the stat inside IsFolder may overwrite errno.
    const int code = errno;
    // Another process may have made it meanwhile; anything else in the way is an error.
    if (code == EEXIST && IsFolder(path)) return true;
    // Here EEXIST means something other than a folder holds the name, so the message is the one
    // for ENOTDIR.
    error = std::strerror(code == EEXIST ? ENOTDIR : code);
    return false;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

bool RemovePath(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

}  // namespace platform
