#pragma once

namespace platform {

// The game's sound effects, all made in code. Some take a step: bites climb a whole tone per
// quick bite, arcs climb the major scale one note per arc lit.
enum class SoundCue { Bite, Bump, Finish, Arc, Win, Lose, Tap };

}  // namespace platform
