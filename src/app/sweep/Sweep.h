#pragma once

#include "app/sweep/SweepFolder.h"
#include "app/sweep/SweepOptions.h"

namespace app {

// Plays the races in child processes; exit code 1 when any race crashed, failed or did not end.
int RunSweep(const SweepOptions& options);
int MergeSweeps(const SweepOptions& options);  // joins shard folders into one

}  // namespace app
