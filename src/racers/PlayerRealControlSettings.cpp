/*
 * Works out the point past the arcs from a scene marker and the racer's current height.
 */
#include "racers/PlayerRealControlSettings.h"

#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

Vector3 PlayerRealControlSettings::GetInFinishRealPlayerMultiplierPosition() const {
    const Vector3 marker = _inFinishRealPlayerMultiplierPoint
                               ? _inFinishRealPlayerMultiplierPoint->Position()
                               : Vector3();
    // The racer keeps its own height: marker (2, 0, 90) and a racer at y 1.5 give (2, 1.5, 90).
    // Without a session or racer, the marker's y stands.
    const Ref<GameController>& session = GameController::Instance();
    const PlayerController* realPlayer = session ? session->RealPlayer() : nullptr;
    const float y = realPlayer ? realPlayer->Owner().Position().y : marker.y;
    return {marker.x, y, marker.z};
}

void PlayerRealControlSettings::Fields(FieldVisitor& v) {
    PlayerControlSettingsBase::Fields(v);
    Field(v, "_inFinishRealPlayerMultiplierPoint", _inFinishRealPlayerMultiplierPoint,
          {"", "where the player's racer ends past the arcs"});
}

}  // namespace game
