#pragma once

#include <string>
#include <vector>

#include "app/sweep/SweepSetup.h"

namespace app {

// The designer's page: one self-contained HTML file with its plots as inline SVG.
std::string SweepReportPage(const SweepSetup& setup, const std::vector<SweepRace>& races);
// Two or more sweeps' folders side by side, the first the baseline: the same seeds and player
// models, each folder's races with their variants as its folder numbers them.
std::string CompareReportPage(const std::vector<std::string>& dirs,
                              const std::vector<SweepSetup>& setups,
                              const std::vector<std::vector<SweepRace>>& races);

}  // namespace app
