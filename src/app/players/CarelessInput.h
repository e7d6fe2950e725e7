#pragma once

#include <cstdint>

#include "platform/input/Input.h"

namespace app {

// A player who hardly looks: every second or so the finger swipes to a new random place on the
// screen and lifts. It draws from its own generator, seeded from the race's seed, so the game's
// random draws (food, bots) are the same as in any other run with that seed.
class CarelessInput : public platform::InputSource {
public:
    static constexpr int ScreenW = DefaultScreenWidth;  // a phone held upright
    static constexpr int ScreenH = DefaultScreenHeight;
    static constexpr double MinPause = 0.6;    // seconds between swipes, at least
    static constexpr double MaxPause = 1.4;    // seconds between swipes, at most
    static constexpr double SwipeTime = 0.25;  // seconds from touch to lift

    explicit CarelessInput(uint64_t seed);
    void Sample(int64_t frame, double time, platform::PointerState& state) override;
    int ScreenWidth() const override { return ScreenW; }
    int ScreenHeight() const override { return ScreenH; }

private:
    double Uniform(double a, double b);  // from the finger's own generator, [a, b)

    uint64_t _state;
    bool _pressed = false;
    double _nextSwipe = -1;  // not yet planned
    double _swipeStart = 0;
    float _fromX = ScreenW * 0.5f;
    float _toX = ScreenW * 0.5f;
};

}  // namespace app
