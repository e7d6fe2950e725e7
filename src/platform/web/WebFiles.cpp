#ifdef __EMSCRIPTEN__

#include "platform/web/WebFiles.h"

#include <string>

#include "platform/scenefile/TextFile.h"

namespace platform {

// The page's files are those in its program; any other path cannot be read, as a missing file.
bool ReadTextFile(const std::string& path, std::string& text) {
    for (size_t i = 0; i < PageFileCount; ++i)
        if (path == PageFiles[i].path) {
            text.assign(reinterpret_cast<const char*>(PageFiles[i].bytes), PageFiles[i].size);
            return true;
        }
    return false;
}

}  // namespace platform

#endif
