#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/funnel/FunnelEvents.h"
#include "app/runner/AppError.h"
#include "app/runner/RunOptions.h"

namespace app {

// One level of the funnel: how the installs that reached it fared.
struct FunnelLevel {
    int level = 0;
    size_t installsStarted = 0;    // installs that started it at least once
    size_t installsCompleted = 0;  // installs that completed it at least once
    size_t installsGone = 0;       // installs whose last report is a failure of it
    size_t attempts = 0;           // starts
    size_t completions = 0;
    size_t failures = 0;
    std::vector<double> secondsToFinish;  // start to finish, within a session, sorted
    size_t sessionsEnding = 0;            // sessions whose last report is of this level

    std::optional<double> AttemptsPerCompletion() const;
    std::optional<double> WinRate() const;  // completions of finishes
};

struct Funnel {
    std::vector<FunnelLevel> levels;  // by level number, each level that has a report
    size_t installs = 0;
    size_t sessions = 0;
    // A balance sweep's wins and races that ended, per player model, when one is given. Every
    // level is the same scene laid out afresh, so the sweep's rate stands beside each level.
    std::vector<PlayerModel> simulatedPlayers;
    std::map<PlayerModel, std::pair<size_t, size_t>> simulated;  // wins, races
    std::optional<double> SimulatedWinRate(PlayerModel player) const;
};

Funnel BuildFunnel(const std::vector<FunnelEvent>& events);

// funnel.csv: one row per level, numbers as the report shows them.
std::string FunnelCsv(const Funnel& funnel);

// The command line of --funnel.
struct FunnelOptions {
    bool funnel = false;
    std::vector<std::string> files;
    std::string outDir;
    std::string sweepDir;  // empty: no simulated win rates
};

extern const char* const FunnelUsageText;

// Reads the whole command line (argv[0] first) when it asks for --funnel and leaves
// options.funnel false otherwise; false with a message on a bad argument.
bool ParseFunnelOptions(const std::vector<std::string>& args, FunnelOptions& options,
                        std::string& error);

// Reads the files, writes DIR/funnel.csv and DIR/report.html.
AppErrors RunFunnel(const FunnelOptions& options);

}  // namespace app
