#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/runner/AppError.h"
#include "app/sweep/SweepCopy.h"
#include "app/sweep/SweepFolder.h"
#include "app/sweep/SweepOptions.h"

namespace app {

// Plays the races in child processes; an error (Failed) when any race crashed, failed or did
// not end, Refused when the folder is another sweep's or a race refused its arguments.
// With playHere, and no other program given, each race is played by a copy of this process
// that calls playHere with the race's arguments (argv[0] first) and what the sweep made for
// its copies before the first race: the same race the program would play, without starting it
// again for every race.
using RaceBody =
    std::function<int(const std::vector<std::string>& argv, const SweepCopy& prepared)>;
AppErrors RunSweep(const SweepOptions& options, const RaceBody& playHere = {});
AppErrors MergeSweeps(const SweepOptions& options);  // joins shard folders into one
// The report of two sweeps side by side; Refused when their seeds or player models differ.
AppErrors CompareSweeps(const SweepOptions& options);

}  // namespace app
