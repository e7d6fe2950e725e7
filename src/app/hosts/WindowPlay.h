#pragma once

#include <memory>

#include "app/runner/GameRunner.h"
#include "app/runner/RunOptions.h"

namespace platform {
class ManualInput;
}

namespace app {

// The runner as the window plays it, without the window itself: level after level until the
// window closes and, unless a script or the built-in finger plays, a person's finger (pointer,
// null otherwise) that taps the shown buttons. The window hands it each frame's measured time;
// tests drive it with no display.
std::unique_ptr<GameRunner> MakeWindowRunner(RunOptions options, int screenWidth, int screenHeight,
                                             RunnerServices services,
                                             platform::ManualInput*& pointer);

}  // namespace app
