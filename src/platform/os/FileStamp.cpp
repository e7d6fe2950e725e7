/*
 * Condenses one stat call, which follows symbolic links, into a comparable stamp.
 */
#include "platform/os/FileStamp.h"

#include <sys/stat.h>

namespace platform {

FileStamp FileStamp::Of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return FileStamp();
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = static_cast<int64_t>(info.st_size);
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    stamp.modifiedNanoseconds =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace platform
