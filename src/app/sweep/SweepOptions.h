#pragma once

#include <string>
#include <vector>

#include "app/sweep/SweepSetup.h"

namespace app {

// The command line of a balance sweep (--sweep) or of joining shard folders (--merge).
struct SweepOptions {
    bool sweep = false;
    bool merge = false;
    SweepSetup setup;
    int jobs = 0;  // 0: one per core
    int shardIndex = 1;
    int shardCount = 1;
    std::string outDir;
    std::vector<std::string> mergeDirs;
    std::string program;  // what plays each race; empty: this program
};

extern const char* const SweepUsageText;

// Reads the whole command line (argv[0] first) when it asks for --sweep or --merge and leaves
// options.sweep and options.merge false otherwise; false with a message on a bad argument.
bool ParseSweepOptions(const std::vector<std::string>& args, SweepOptions& options,
                       std::string& error);

}  // namespace app
