#pragma once

namespace platform {

// Makes the presentation components known to scene files and copies by their class names.
void RegisterPresentationComponents();

}  // namespace platform
