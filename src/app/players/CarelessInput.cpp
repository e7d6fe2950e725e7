/*
 * Moves a finger in straight swipes with random pauses between them. Sample alternates between
 * waiting and pressed by the time it is given, and plans the next swipe at each lift.
 */
#include "app/players/CarelessInput.h"

#include <algorithm>

namespace app {

CarelessInput::CarelessInput(uint64_t seed) : _state(seed ^ 0x5eed'ca2e'1e55'f1a9ull) {}

double CarelessInput::Uniform(double a, double b) {
    // splitmix64: small, and the same sequence with every compiler and library.
    uint64_t z = (_state += 0x9e37'79b9'7f4a'7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebull;
    z ^= z >> 31;
    // The top 53 bits over 2^53 give a fraction from 0 up to, but not including, 1.
    return a + (b - a) * static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void CarelessInput::Sample(int64_t, double time, platform::PointerState& state) {
    state.down = false;
    state.up = false;
    if (_nextSwipe < 0) _nextSwipe = time + Uniform(MinPause, MaxPause);
    const float y = ScreenH * 0.75f;
    if (!_pressed) {
        state.held = false;
        if (time < _nextSwipe) return;
        _pressed = true;
        _swipeStart = time;
        // Must come before _toX is redrawn, so that a swipe starts where the last one ended.
        _fromX = _toX;
        _toX = static_cast<float>(Uniform(0.05, 0.95) * ScreenW);
        state.down = true;
        state.held = true;
        state.position = {_fromX, y};
        return;
    }
    // Touched at 2.0 s and sampled at 2.125 s, the swipe is halfway; the cap stops a late frame
    // overshooting.
    const double along = std::min(1.0, (time - _swipeStart) / SwipeTime);
    state.held = true;
    state.position = {_fromX + static_cast<float>(along) * (_toX - _fromX), y};
    if (along >= 1) {
        state.position.x = _toX;
        _pressed = false;
        state.held = false;
        state.up = true;
        _nextSwipe = time + Uniform(MinPause, MaxPause);
    }
}

}  // namespace app
