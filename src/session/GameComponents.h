#pragma once

namespace game {

// Makes every game component known to scene files and copies by its name.
void RegisterGameComponents();

}  // namespace game
