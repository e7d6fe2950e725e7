#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What a file's entry on disk says of its last change, without reading it: enough to notice an
// edit by polling. A file that is missing or cannot be looked at has the stamp of no file.
struct FileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNanoseconds = 0;

    static FileStamp Of(const std::string& path);
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && size == other.size &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

}  // namespace platform
