/*
 * Works out where a racer ends its run and hands the shared control values, under their field
 * names, to a visitor.
 */
#include "racers/PlayerControlSettingsBase.h"

#include "racers/PlayerController.h"

namespace game {

using namespace platform;

// Just the marker's x and z count; the racer keeps its own height. With no marker set, the target
// is (0, own y, 0).
Vector3 PlayerControlSettingsBase::GetInFinishTargetPosition(const PlayerController& player) const {
    const Vector3 marker = _inFinishTargetPoint ? _inFinishTargetPoint->Position() : Vector3();
    return {marker.x, player.Owner().Position().y, marker.z};
}

void PlayerControlSettingsBase::Fields(FieldVisitor& v) {
    Field(v, "_moveSpeed", _moveSpeed,
          {"units/s per unit of size", "forward speed before the finish"});
    Field(v, "_xSpeed", _xSpeed,
          {"1/s per unit of width", "how fast the racer closes on its steered x"});
    Field(v, "_moveFinishSpeed", _moveFinishSpeed,
          {"units/s", "forward speed past the finish line"});
    Field(v, "_xFinishSpeed", _xFinishSpeed,
          {"1/s per unit of width", "sideways closing rate past the finish"});
    Field(v, "_inFinishTargetPoint", _inFinishTargetPoint,
          {"", "the marker where this racer ends its run"});
}

}  // namespace game
