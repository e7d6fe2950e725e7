#pragma once

#include <memory>

#include "app/hosts/FrameClock.h"
#include "app/runner/GameRunner.h"
#include "app/runner/RunOptions.h"

namespace platform {
class AudioOutput;
class ManualInput;
}  // namespace platform

namespace app {

// The runner as the window plays it, without the window itself: level after level until the
// window closes and, unless a script or the built-in finger plays, a person's finger (pointer,
// null otherwise) that taps the shown buttons. The window hands it each frame's measured time;
// tests drive it with no display.
std::unique_ptr<GameRunner> MakeWindowRunner(RunOptions options, int screenWidth, int screenHeight,
                                             RunnerServices services,
                                             platform::ManualInput*& pointer);

// One pass of the window's loop at the clock's time now: a frame of the game, unless the window
// is paused because the player is away, which follows away (and silences the speakers, if any,
// while it lasts). False when no frame was played.
bool PlayWindowFrame(GameRunner& runner, FrameClock& clock, double now, bool away,
                     platform::AudioOutput* speakers);

}  // namespace app
