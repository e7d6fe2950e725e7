#pragma once

namespace app {

// The composition root: makes every game component known to scene files and copies by its
// name, and gives the engine the game's looks and sound cues. It lives here, with the entry
// points, so that no game folder has to include them all.
void RegisterGameComponents();

}  // namespace app
