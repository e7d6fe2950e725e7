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
// window closes, and a person's finger (pointer) that plays and taps the shown buttons unless a
// script or the built-in finger plays; then it reaches only the sound button. The window hands it
// each frame's measured time; tests drive it with no display.
std::unique_ptr<GameRunner> MakeWindowRunner(RunOptions options, int screenWidth, int screenHeight,
                                             RunnerServices services,
                                             platform::ManualInput*& pointer);

// One pass of the window's loop at the clock's time now: a frame of the game, unless the window
// is paused because the player is away, which follows away (and silences the speakers, if any,
// while it lasts). False when no frame was played.
bool PlayWindowFrame(GameRunner& runner, FrameClock& clock, double now, bool away,
                     platform::AudioOutput* speakers);

}  // namespace app
