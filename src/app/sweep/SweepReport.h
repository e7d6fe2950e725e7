#pragma once

#include <string>
#include <vector>

#include "app/runner/RunOptions.h"
#include "app/sweep/RaceResult.h"

namespace app {

// What a balance sweep plays: seeds 1..seeds, each once per player model, on one scene.
struct SweepSetup {
    int seeds = 0;
    std::vector<PlayerModel> players;
    std::string scenePath;          // as given on the command line; empty for the game's level
    std::vector<std::string> sets;  // scene values set for every race, in the order given

    bool operator==(const SweepSetup& other) const = default;
};

// One race of a sweep. A race whose process failed has outcome "crashed" or "failed" and a note.
struct SweepRace {
    int seed = 0;
    PlayerModel player = PlayerModel::Autoplay;
    RaceResult result;
    std::string note;
};

// The designer's page: one self-contained HTML file with its plots as inline SVG.
std::string SweepReportPage(const SweepSetup& setup, const std::vector<SweepRace>& races);

}  // namespace app
