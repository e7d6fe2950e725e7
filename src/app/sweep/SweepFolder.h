#pragma once

#include <cstddef>

#include <string>
#include <vector>

#include "app/sweep/SweepSetup.h"

namespace app {

// The most one of a sweep folder's tables may hold when it is read back: the sizes.csv of a
// shard at the race limit is about 380 MB.
constexpr size_t MaxSweepTableBytes = size_t(1) << 30;  // bytes

// A sweep's folder as text, besides its report.
struct SweepFolderText {
    std::string about;  // sweep.txt: what was swept
    std::string races;  // races.csv
    std::string sizes;  // sizes.csv
};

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

}  // namespace app
