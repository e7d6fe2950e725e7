#pragma once

namespace game {

// How the game looks, given to the engine's renderer at start: the meshes that the scene files
// name (the ground, the track, the racers, the food, the crown, the stars, the gate, the finish
// line), the shapes of the arcs' and the food rings' sprites, the confetti, the arcs' bursts and
// the stars' trails (any other effect is the renderer's own puff of dust), and the racers' poses
// as they run, hop, roll and are knocked back.
class GameLooks {
public:
    static void Register();
};

}  // namespace game
