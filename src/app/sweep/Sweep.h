#pragma once

#include "app/runner/AppError.h"
#include "app/sweep/SweepFolder.h"
#include "app/sweep/SweepOptions.h"

namespace app {

// Plays the races in child processes; an error (Failed) when any race crashed, failed or did
// not end, Refused when the folder is another sweep's or a race refused its arguments.
AppErrors RunSweep(const SweepOptions& options);
AppErrors MergeSweeps(const SweepOptions& options);  // joins shard folders into one
// The report of two sweeps side by side; Refused when their seeds or player models differ.
AppErrors CompareSweeps(const SweepOptions& options);

}  // namespace app
