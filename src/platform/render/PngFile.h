#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes RGBA pixels, rows from the top, as a PNG file; false when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace platform
