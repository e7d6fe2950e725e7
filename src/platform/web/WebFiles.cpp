#ifdef __EMSCRIPTEN__

#include "platform/web/WebFiles.h"

#include <string>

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

}  // namespace platform

#endif
