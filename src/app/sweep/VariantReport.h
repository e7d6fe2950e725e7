#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/sweep/SweepSetup.h"

namespace app {

// One column of a side-by-side report: a variant of a sweep, or a whole sweep compared.
struct ReportVariant {
    std::string label;              // as tables and axes show it
    std::optional<double> x;        // its place on the plots' x axis, when every variant has one
    std::vector<std::string> sets;  // every --set its races played with
    std::string scenePath;          // empty for the game's level
};

// A share of races with its 95 % Wilson interval, in percent.
struct ShareEstimate {
    double share = 0, low = 0, high = 0;
};
ShareEstimate WilsonShare(double count, double total);

// A mean with its 95 % interval, mean +- 1.96 sd / sqrt(n); nothing of fewer than two values.
struct MeanEstimate {
    double mean = 0, low = 0, high = 0;
};
std::optional<MeanEstimate> MeanWithInterval(const std::vector<double>& values);

// The variants side by side: per player model and variant the share of wins, first places
// and losses and the mean race time, each with its interval, marked where it lies outside the
// baseline's interval; and a plot of each figure against the variant, a line per player model.
// race.variant indexes variants.
std::string VariantsSideBySide(const std::vector<ReportVariant>& variants, size_t baseline,
                               const std::string& axisTitle,
                               const std::vector<PlayerModel>& players,
                               const std::vector<SweepRace>& races);

}  // namespace app
