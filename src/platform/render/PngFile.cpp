#include "platform/render/PngFile.h"

#ifndef __EMSCRIPTEN__
#include <stb_image_write.h>

#include "platform/os/OutputFile.h"
#endif

namespace platform {

#ifndef __EMSCRIPTEN__
namespace {
void AppendToFile(void* context, void* data, int size) {
    static_cast<OutputFile*>(context)->Write(data, static_cast<size_t>(size));
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    // Written through the one output file, so that a full disk counts as a failure too.
    OutputFile file(path);
    if (!stbi_write_png_to_func(AppendToFile, &file, width, height, 4, rgba.data(), width * 4))
        return false;
    return file.Commit();
}
#else
// The page has no files to write a picture into, and carries no PNG encoder for them.
bool WritePng(const std::string&, int, int, const std::vector<uint8_t>&) {
    return false;
}
#endif

}  // namespace platform
