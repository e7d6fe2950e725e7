/*
 * Extends the base record's visited fields with the bot's rubber-band multiplier, after the base
 * class has visited its own.
 */
#include "racers/PlayerFakeControlSettings.h"

namespace game {

using namespace platform;

void PlayerFakeControlSettings::Fields(FieldVisitor& v) {
    PlayerControlSettingsBase::Fields(v);
    Field(v, "_rubberBandMultiplier", _rubberBandMultiplier,
          {"per unit of z",
           "speed share a bot gains per unit it trails the player (loses when ahead)"});
}

}  // namespace game
