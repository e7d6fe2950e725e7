#pragma once

namespace game {

// Kinds of racer: the player's own, steered by touch, and the bots.
enum class PlayerControlType { Real = 0, Fake = 1 };

inline const char* const PlayerControlTypeNames[] = {"Real", "Fake"};

}  // namespace game
