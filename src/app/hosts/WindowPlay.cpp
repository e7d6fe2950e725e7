#include "app/hosts/WindowPlay.h"

#include <climits>

#include "platform/audio/Audio.h"
#include "platform/input/ManualInput.h"

namespace app {

using namespace platform;

std::unique_ptr<GameRunner> MakeWindowRunner(RunOptions options, int screenWidth, int screenHeight,
                                             RunnerServices services, ManualInput*& pointer) {
    options.levels = INT_MAX;  // a window plays on until it is closed
    // Where a script or the built-in finger plays, the person's clicks still reach the sound
    // button (the runner's onlooker), and only it.
    auto finger = std::make_unique<ManualInput>();
    finger->SetScreen(screenWidth, screenHeight);
    pointer = finger.get();
    services.personInput = std::move(finger);
    services.tapButtons = options.inputPath.empty() && !options.autoplay && !options.player;
    return std::make_unique<GameRunner>(std::move(options), std::move(services));
}

bool PlayWindowFrame(GameRunner& runner, FrameClock& clock, double now, bool away,
                     AudioOutput* speakers) {
    if (away != clock.Paused()) {
        if (away)
            clock.Pause();
        else
            clock.Resume();
        if (speakers) speakers->Suspend(away);
    }
    if (clock.Paused()) return false;
    runner.Frame(clock.Next(now));
    return true;
}

}  // namespace app
