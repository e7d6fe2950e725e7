#pragma once

namespace platform {

// Makes the screen UI's components known to scene files and copies by their class names.
void RegisterUiComponents();

}  // namespace platform
