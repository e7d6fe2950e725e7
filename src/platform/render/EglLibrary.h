#pragma once

#include <string>

namespace platform {

// EGL, for offscreen contexts, is loaded when the first one is made, not with the program.
bool OpenEglLibrary(std::string& error);  // false, with why, when the system has none

}  // namespace platform
