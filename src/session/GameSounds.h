#pragma once

namespace game {

// The game's sound effects and its music loop, all made in code and given to the engine by name
// at start. Some take a step: bites climb a whole tone per quick bite, arcs climb the major scale
// one note per arc lit.
class GameSounds {
public:
    static const char* const Bite;
    static const char* const Bump;
    static const char* const Finish;
    static const char* const Arc;
    static const char* const Win;
    static const char* const Lose;
    static const char* const Music;  // played as the engine's loop, under the cues

    static constexpr int MaxBiteStep = 8;  // whole tones above the first bite's pitch
    static constexpr float BiteBaseHz = 660;
    static constexpr float ArcBaseHz = 523.25f;   // the arcs' scale starts on C
    static constexpr double MusicBarSeconds = 1;  // the music loops after four bars

    static void Register();  // every cue above, and the tap of a pressed button
    static float BiteHz(int step);
    static float ArcHz(int step);
};

}  // namespace game
