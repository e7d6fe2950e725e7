/*
 * Turns successive clock readings into frame times, with the engine's default wherever no earlier
 * reading counts.
 */
#include "app/hosts/FrameClock.h"

#include "platform/Engine.h"

namespace app {

void FrameClock::Start(double now) {
    _last = now;
    _measured = true;
}

float FrameClock::Next(double now) {
    const double seconds = _measured ? now - _last : platform::Engine::DefaultFrameTime;
    Start(now);
    return static_cast<float>(seconds);
}

void FrameClock::Resume() {
    _paused = false;
    _measured = false;
}

}  // namespace app
