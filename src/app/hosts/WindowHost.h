#pragma once

#include "app/hosts/DrawOptions.h"
#include "app/runner/RunOptions.h"

namespace app {

// Plays the game in a window: the player's finger is the mouse (or a touch), frames take the
// time they really took (at most a third of a second), and the end screens' buttons take taps.
// A scripted input file or the built-in finger can play instead of the player.
constexpr int NoWindow = -1;  // PlayInWindow's result when no window could be opened
int PlayInWindow(const RunOptions& options, const DrawOptions& draw);  // the exit code

}  // namespace app
