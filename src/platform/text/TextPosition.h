#pragma once

#include <cstddef>
#include <string>

namespace platform {

// "line L, column C" of a byte in a text, for messages about files people edit by hand.
std::string LineAndColumn(const std::string& text, size_t byte);

}  // namespace platform
