#pragma once

#include <string>
#include <vector>

namespace platform {

// The few questions about paths and folders that the game's files ask, in plain POSIX calls:
// the page has no file system, and carries none of a library's for them.
std::string ParentOf(const std::string& path);    // "a/b/c" -> "a/b", "c" -> "", "/c" -> "/"
std::string FileNameOf(const std::string& path);  // "a/b/c" -> "c", "a/b/" -> ""
std::string JoinPath(const std::string& folder, const std::string& name);
bool IsFolder(const std::string& path);   // a folder, or a link to one
bool PathTaken(const std::string& path);  // anything at all there, a dangling link too
// Makes the folder and those above it that are missing; false, with error saying why, when
// it cannot (a file in the way, no permission).
bool MakeFolders(const std::string& path, std::string& error);
std::vector<std::string> FolderEntries(const std::string& folder);  // names; none when unreadable
bool RemovePath(
    const std::string& path);  // a file, a link (never what it points at), an empty folder

}  // namespace platform
