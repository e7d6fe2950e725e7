#pragma once

#include <string>
#include <vector>

#include "app/SweepReport.h"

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
};

extern const char* const SweepUsageText;

// Reads the whole command line (argv[0] first) when it asks for --sweep or --merge and leaves
// options.sweep and options.merge false otherwise; false with a message on a bad argument.
bool ParseSweepOptions(const std::vector<std::string>& args, SweepOptions& options,
                       std::string& error);

// The races of shard index of count, in the order races.csv lists them.
std::vector<SweepRace> ShardRaces(const SweepSetup& setup, int index, int count);

// A sweep's folder: races.csv, sizes.csv, sweep.txt and report.html.
bool WriteSweepFolder(const std::string& dir, const SweepSetup& setup, int shardIndex,
                      int shardCount, std::vector<SweepRace> races, std::string& error);
bool ReadSweepFolder(const std::string& dir, SweepSetup& setup, int& shardIndex, int& shardCount,
                     std::vector<SweepRace>& races, std::string& error);

int RunSweep(const SweepOptions& options);     // plays the races in child processes
int MergeSweeps(const SweepOptions& options);  // joins shard folders into one

}  // namespace app
