#pragma once

#include "racers/PlayerControlSettingsBase.h"

namespace game {

// The player's control tuning: the base record plus the point beyond the multiplier arcs.
class PlayerRealControlSettings : public PlayerControlSettingsBase {
public:
    Vector3 GetInFinishRealPlayerMultiplierPosition() const;
    GameObject* InFinishRealPlayerMultiplierPoint() const {
        return _inFinishRealPlayerMultiplierPoint.Get();
    }

    void Fields(FieldVisitor& v) override;

private:
    Ref<GameObject> _inFinishRealPlayerMultiplierPoint;
};

}  // namespace game
