#pragma once

#include <string>
#include <vector>

#include "app/sweep/SweepSetup.h"

namespace app {

// The designer's page: one self-contained HTML file with its plots as inline SVG.
std::string SweepReportPage(const SweepSetup& setup, const std::vector<SweepRace>& races);

}  // namespace app
