#pragma once

#include <cstddef>

#include <string>
#include <vector>

#include "app/sweep/SweepReport.h"

namespace app {

// Every race of a sweep is held in memory until its report is written, and a merge holds all
// its shards' races with their files' text: a merge of this many races with 61 sizes each (the
// whole track) peaked at 2.4 GB. A sweep, whole or in shards, has at most this many races
// (seeds times player models).
constexpr long long MaxSweepRaces = 1000000;
// The most one of a sweep folder's tables may hold when it is read back: the sizes.csv of a
// shard at the race limit is about 380 MB.
constexpr size_t MaxSweepTableBytes = size_t(1) << 30;  // bytes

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

// A sweep's folder as text, besides its report.
struct SweepFolderText {
    std::string about;  // sweep.txt: what was swept
    std::string races;  // races.csv
    std::string sizes;  // sizes.csv
};

extern const char* const SweepUsageText;

// Reads the whole command line (argv[0] first) when it asks for --sweep or --merge and leaves
// options.sweep and options.merge false otherwise; false with a message on a bad argument.
bool ParseSweepOptions(const std::vector<std::string>& args, SweepOptions& options,
                       std::string& error);

// The races of shard index of count, in the order races.csv lists them.
std::vector<SweepRace> ShardRaces(const SweepSetup& setup, int index, int count);

// A sweep's folder: races.csv, sizes.csv, sweep.txt and report.html.
SweepFolderText SweepFolderTexts(const SweepSetup& setup, int shardIndex, int shardCount,
                                 std::vector<SweepRace> races);
bool WriteSweepFolder(const std::string& dir, const SweepSetup& setup, int shardIndex,
                      int shardCount, std::vector<SweepRace> races, std::string& error);
// Reads a folder's text as the sweep writes it and refuses any other text, naming the file in
// dir, the line and the column; what it reads, SweepFolderTexts writes back byte for byte
// (but the header of races.csv, which older sweeps named eaten and bursts).
bool ParseSweepFolder(const std::string& dir, const SweepFolderText& text, SweepSetup& setup,
                      int& shardIndex, int& shardCount, std::vector<SweepRace>& races,
                      std::string& error);
bool ReadSweepFolder(const std::string& dir, SweepSetup& setup, int& shardIndex, int& shardCount,
                     std::vector<SweepRace>& races, std::string& error);

// Plays the races in child processes; exit code 1 when any race crashed, failed or did not end.
int RunSweep(const SweepOptions& options);
int MergeSweeps(const SweepOptions& options);  // joins shard folders into one

}  // namespace app
