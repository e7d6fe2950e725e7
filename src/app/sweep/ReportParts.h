#pragma once

#include <string>
#include <vector>

#include "app/sweep/SweepSetup.h"
#include "app/sweep/VariantReport.h"

namespace app {

// Pieces of the sweep report that its pages share.
extern const char* const ReportStyle;              // the pages' style sheet
const char* PlayerColour(PlayerModel model);       // the model's colour on every chart
const char* PlayerBlurb(PlayerModel model);        // what the model does, in a few words
std::string ShellQuoted(const std::string& text);  // one word to a POSIX shell

// The command line that plays a race again: in the window, or headless with its trace.
std::string ReplayCommand(const ReportVariant& variant, const SweepRace& race, bool inWindow);

// The races that did not end (each a fault), with the command that replays each with a trace.
std::string UnendedRaces(const std::vector<ReportVariant>& variants,
                         const std::vector<SweepRace>& races);
// The races that ended worst: the longest, those lost nearest the finish, and the seeds on
// which no player model came first, each with the command that replays it in the window.
std::string WorstRaces(const std::vector<ReportVariant>& variants,
                       const std::vector<PlayerModel>& players,
                       const std::vector<SweepRace>& races);

}  // namespace app
