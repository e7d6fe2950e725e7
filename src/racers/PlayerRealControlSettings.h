#pragma once

#include "racers/PlayerControlSettingsBase.h"

namespace game {

// The player's control tuning: the base record plus the point beyond the multiplier arcs.
class PlayerRealControlSettings : public PlayerControlSettingsBase {
public:
    platform::Vector3 GetInFinishRealPlayerMultiplierPosition() const;
    platform::GameObject* InFinishRealPlayerMultiplierPoint() const {
        return _inFinishRealPlayerMultiplierPoint.Get();
    }

    void Fields(platform::FieldVisitor& v) override;

private:
    platform::Ref<platform::GameObject> _inFinishRealPlayerMultiplierPoint;
};

}  // namespace game
