#pragma once

#include <string>

namespace platform {

// OpenGL ES 3.0 is loaded when drawing starts, not with the program: the renderer's gl* calls
// go to the library opened here. A window or an offscreen context opens it before its first call.
bool OpenGlesLibrary(std::string& error);  // false, with why, when the system has none

}  // namespace platform
