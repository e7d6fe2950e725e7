/*
 * Passes the base record's fields to a visitor, then the rubber band multiplier.
 */
#include "racers/PlayerFakeControlSettings.h"

namespace game {

using namespace platform;

void PlayerFakeControlSettings::Fields(FieldVisitor& v) {
    PlayerControlSettingsBase::Fields(v);
    Field(v, "_rubberBandMultiplier", _rubberBandMultiplier);
}

}  // namespace game
