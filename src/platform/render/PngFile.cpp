#include "platform/render/PngFile.h"

#include <stb_image_write.h>

#include <fstream>

namespace platform {

namespace {
void AppendToFile(void* context, void* data, int size) {
    static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size);
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    // Written through a stream of ours, so that a full disk counts as a failure too.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    if (!stbi_write_png_to_func(AppendToFile, &file, width, height, 4, rgba.data(), width * 4))
        return false;
    file.close();
    return !file.fail();
}

}  // namespace platform
