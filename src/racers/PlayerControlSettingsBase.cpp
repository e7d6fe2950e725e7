/*
 * Supplies the finish target position and ties the tuning values to the names they are stored
 * under.
 */
#include "racers/PlayerControlSettingsBase.h"

#include "racers/PlayerController.h"

namespace game {

using namespace platform;

Vector3 PlayerControlSettingsBase::GetInFinishTargetPosition(const PlayerController& player) const {
    // Without a marker the target is x 0, z 0; the height is the racer's own, so it is not pulled
    // vertically.
    const Vector3 marker = _inFinishTargetPoint ? _inFinishTargetPoint->Position() : Vector3();
    return {marker.x, player.Owner().Position().y, marker.z};
}

void PlayerControlSettingsBase::Fields(FieldVisitor& v) {
    Field(v, "_moveSpeed", _moveSpeed);
    Field(v, "_xSpeed", _xSpeed);
    Field(v, "_moveFinishSpeed", _moveFinishSpeed);
    Field(v, "_xFinishSpeed", _xFinishSpeed);
    Field(v, "_inFinishTargetPoint", _inFinishTargetPoint);
}

}  // namespace game
