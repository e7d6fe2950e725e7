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

class PlayerController;

// One score multiplier arc beyond the finish: hidden during the race, revealed when the player
// wins, and lit up once if the player's racer passes it big enough.
class MultiplierArcController : public platform::Component {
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

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    void Use();
    platform::Routine ChangeAlpha(float targetAlpha, float textChangeSpeed);
    platform::Routine ScaleText();
    platform::Routine MoveTextUp();

    float _playerScale = 1;
    platform::Ref<platform::ParticleSystem> _effect;
    platform::Ref<platform::SpriteRenderer> _arcSprite;
    platform::Ref<platform::TextLabel> _text;
    bool _used = false;
    platform::Ref<PlayerController> _realPlayer;
    platform::RoutineHandle _alphaAnimationRoutine;
};

}  // namespace game
