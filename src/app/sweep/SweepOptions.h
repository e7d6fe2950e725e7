#pragma once

#include <string>
#include <vector>

#include "app/sweep/SweepSetup.h"

namespace app {

// The command line of a balance sweep (--sweep), of joining shard folders (--merge) or of
// comparing two sweeps' folders (--compare).
struct SweepOptions {
    bool sweep = false;
    bool merge = false;
    bool compare = false;
    SweepSetup setup;
    int jobs = 0;  // 0: one per core
    int shardIndex = 1;
    int shardCount = 1;
    std::string outDir;
    std::vector<std::string> mergeDirs;  // or the two folders to compare
    std::string program;                 // what plays each race; empty: this program
    std::string defaultScenePath;        // the scene a race plays when the sweep names none
};

extern const char* const SweepUsageText;

// Reads the whole command line (argv[0] first) when it asks for --sweep, --merge or --compare
// and leaves options.sweep, options.merge and options.compare false otherwise; false with a message
// on a bad argument.
bool ParseSweepOptions(const std::vector<std::string>& args, SweepOptions& options,
                       std::string& error);

}  // namespace app
