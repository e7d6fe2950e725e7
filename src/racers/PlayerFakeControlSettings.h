#pragma once

#include "racers/PlayerControlSettingsBase.h"

namespace game {

// A bot's control tuning: the base record plus the rubber band toward the player.
class PlayerFakeControlSettings : public PlayerControlSettingsBase {
public:
    float RubberBandMultiplier() const { return _rubberBandMultiplier; }

    void Fields(platform::FieldVisitor& v) override;

private:
    float _rubberBandMultiplier = 0;
};

}  // namespace game
