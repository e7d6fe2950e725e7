#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class ParticleSystem;
class SpriteRenderer;
class TextLabel;
}  // namespace platform

namespace game {

using namespace platform;

class PlayerController;

// One score multiplier arc beyond the finish: hidden during the race, revealed when the player
// wins, and lit up once if the player's racer passes it big enough.
class MultiplierArcController : public Component {
public:
    static constexpr float ChangeSpeed = 3;      // sprite colour units per second
    static constexpr float TextGrowth = 3;       // the caption grows to this many times its size
    static constexpr float TextGrowthSpeed = 3;  // scale units per second
    static constexpr float TextRise = 10;        // world units the caption rises
    static constexpr float TextRiseRate = 10;    // share of the remaining rise per second

    void Show();
    bool Used() const { return _used; }
    float PlayerScale() const { return _playerScale; }
    std::string Caption() const;  // the caption's text ("x3")

    void Fields(FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    void Use();
    Routine ChangeAlpha(float targetAlpha, float textChangeSpeed);
    Routine ScaleText();
    Routine MoveTextUp();

    float _playerScale = 1;
    Ref<ParticleSystem> _effect;
    Ref<SpriteRenderer> _arcSprite;
    Ref<TextLabel> _text;
    bool _used = false;
    Ref<PlayerController> _realPlayer;
    RoutineHandle _alphaAnimationRoutine;
};

}  // namespace game
