#pragma once

#include <string>

#include "app/sweep/SweepSetup.h"

namespace app {

// Checks every --vary of a sweep before any race starts: each value set on the scene (with the
// sweep's --set values) as a race would set it, and each variant's scene checked as a race
// would check it. Sets each vary's baseline: the value equal to the scene's own, when the list
// names it, else the first. False with a message naming the --vary and what is wrong.
bool CheckSweepVaries(SweepSetup& setup, const std::string& scenePath, std::string& error);

}  // namespace app
