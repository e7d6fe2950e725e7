#pragma once

#include <array>
#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace app {

// A built-in finger for headless runs: it presses, drags and releases like a person, steering
// the player's racer toward food it can eat and away from items too big to eat.
class AutoplayInput : public platform::InputSource {
public:
    static constexpr int ScreenW = DefaultScreenWidth;  // a phone held upright
    static constexpr int ScreenH = DefaultScreenHeight;
    static constexpr int HoldFrames = 150;  // a person lifts the finger now and then

    void Sample(int64_t frame, double time, platform::PointerState& state) override;
    int ScreenWidth() const override { return ScreenW; }
    int ScreenHeight() const override { return ScreenH; }

private:
    static constexpr int Lanes = 25;  // the places across the track the finger chooses among
    using LaneXs = std::array<float, Lanes>;
    struct Sighted {  // an item ahead, as the choice weighs it
        float x, dz, size;
        bool eatable;
    };

    bool ChooseTargetX(float& targetX, float& racerSize);
    static std::pair<int, int> LanesWithin(const LaneXs& laneX, float x, float reach);
    float EstimatedTarget(float fingerX, float racerSize, float racerZ) const;

    bool _pressed = false;
    bool _justReleased = false;
    float _pressX = ScreenW * 0.5f;
    float _lastTarget = 0;  // where the control's target stood when the finger last lifted
    float _fingerX = ScreenW * 0.5f;
    int _heldFrames = 0;
    std::vector<Sighted> _sighted;  // kept from frame to frame for its room
};

}  // namespace app
