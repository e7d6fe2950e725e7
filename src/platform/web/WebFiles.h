#pragma once

#include <cstddef>

namespace platform {

// A file the page carries inside its program, under the path the native game reads it from
// (the scene): the page has no file system. The build writes the list from the game's files
// (web/embed-files.py), and the page's ReadTextFile reads them from it. Browser build only.
struct PageFile {
    const char* path;
    const unsigned char* bytes;
    size_t size;
};

extern const PageFile PageFiles[];
extern const size_t PageFileCount;

}  // namespace platform
