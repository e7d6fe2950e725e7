#pragma once

#include <string>

namespace platform {

// SDL2, for the window and the speakers, is loaded when one of them opens, not with the
// program: a headless run never loads it, nor the display and sound libraries it brings.
bool OpenSdlLibrary(std::string& error);  // false, with why, when the system has none
bool SdlLibraryIsOpen();

}  // namespace platform
