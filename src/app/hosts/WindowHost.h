#pragma once

#include <optional>

#include "app/hosts/DrawOptions.h"
#include "app/runner/AppError.h"
#include "app/runner/RunOptions.h"

namespace app {

// Plays the game in a window: the player's finger is the mouse (or a touch), frames take the
// time they really took (at most a third of a second), and the end screens' buttons take taps.
// A scripted input file or the built-in finger can play instead of the player. The run's
// errors; none at all (nullopt, with the reason said) when no window could be opened.
std::optional<AppErrors> PlayInWindow(const RunOptions& options, const DrawOptions& draw);

}  // namespace app
