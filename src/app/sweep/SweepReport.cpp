/*
 * Builds the report of a sweep as one HTML page, with its plots as inline SVG. SweepReportPage
 * sorts the races into one Group per player model and hands these groups to the plot and table
 * functions, each of which returns a piece of markup for a Card. What a plot shows is chosen by
 * small functions passed in, which map a race to a category or to an optional value. The groups
 * point into the vector of the caller, which must stay unchanged until the page is done.
 */
#include "app/sweep/SweepReport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "app/sweep/SvgPlot.h"

namespace app {

namespace {

using namespace svg;

constexpr size_t MaxListedFaults = 200;  // a longer list helps nobody; races.csv has them all
constexpr double MaxBins = 200;          // a wider range gets wider bins

// The switch has no default, which lets a compiler warn when a player model is added without a
// text; the last return covers values outside the enum.
const char* PlayerBlurb(PlayerModel model) {
    switch (model) {
        case PlayerModel::Autoplay:
            return "the built-in finger: steers to food, away from big items";
        case PlayerModel::Idle:
            return "nobody touches the screen";
        case PlayerModel::Careless:
            return "a random swipe every second or so";
    }
    return "";
}

// A word a POSIX shell reads back as the same text, for commands shown to be copied.
std::string ShellQuoted(const std::string& text) {
    // Nothing is special between single quotes in such a shell except the quote itself, so each
    // one closes the string, adds an escaped quote and opens the string again: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool Ended(const RaceResult& r) {
    return app::Ended(r.outcome);
}

// The races of one player model, as pointers into the vector given to SweepReportPage; a group
// does not own them and may be empty.
struct Group {
    PlayerModel player;
    std::vector<const SweepRace*> races;
};

std::string PlayerLegend(const std::vector<Group>& groups) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Group& g : groups)
        entries.push_back({PlayerModelName(g.player), PlayerColour(g.player)});
    return Legend(entries);
}

// Horizontal bars, one per player model, split into shares of the given categories.
std::string StackedShares(const std::vector<Group>& groups,
                          const std::vector<std::pair<std::string, std::string>>& categories,
                          const std::function<std::string(const SweepRace&)>& categoryOf) {
    // Left leaves room for the model names and the last 22 units for the percent scale. Three
    // models give a height of 8 + 3 * 34 + 22 = 132.
    const double rowH = 34, left = 86, right = 16, top = 8;
    const double height = top + rowH * groups.size() + 22;
    std::string s = "<svg class=\"plot\" viewBox=\"0 0 " + N(PlotW, 0) + " " + N(height, 0) +
                    "\" role=\"img\" aria-label=\"shares per player model\">";
    const double width = PlotW - left - right;
    for (size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        const double y = top + rowH * i;
        s += "<text class=\"label\" x=\"" + N(left - 8) + "\" y=\"" + N(y + rowH / 2 + 1) +
             "\" text-anchor=\"end\">" + PlayerModelName(g.player) + "</text>";
        double x = left;
        for (const auto& category : categories) {
            const std::string& name = category.first;
            const std::string& colour = category.second;
            // Names are matched as text, so categoryOf has to return exactly the names in
            // categories; a race with any other name is left out of the bar and leaves a gap at
            // its right end.
            const double count = static_cast<double>(
                std::count_if(g.races.begin(), g.races.end(),
                              [&](const SweepRace* r) { return categoryOf(*r) == name; }));
            // Also keeps an empty group away from the division by its size below.
            if (count == 0) continue;
            const double w = width * count / g.races.size();
            s += Rect(x, y + 4, w, rowH - 10, colour,
                      std::string(PlayerModelName(g.player)) + ", " + name + ": " + N(count, 0) +
                          " of " + std::to_string(g.races.size()) + " (" +
                          Percent(count, g.races.size()) + ")");
            // A narrower piece has no room for its percentage; its tooltip still gives the
            // numbers.
            if (w > 38)
                s += "<text class=\"inbar\" x=\"" + N(x + w / 2) + "\" y=\"" + N(y + rowH / 2 + 1) +
                     "\" text-anchor=\"middle\">" + Percent(count, g.races.size()) + "</text>";
            x += w;
        }
    }
    const double axisY = top + rowH * groups.size() + 2;
    for (int p = 0; p <= 100; p += 25)
        s += "<text class=\"tick\" x=\"" + N(left + width * p / 100) + "\" y=\"" + N(axisY + 14) +
             "\" text-anchor=\"middle\">" + std::to_string(p) + "%</text>";
    return s + "</svg>" + Legend(categories);
}

// The label ends 4 units to the left of the line, so it does not run across it.
std::string FinishMarker(const Plot& plot, double z) {
    return "<line class=\"finish\" x1=\"" + N(plot.X(z)) + "\" x2=\"" + N(plot.X(z)) + "\" y1=\"" +
           N(MarginT) + "\" y2=\"" + N(PlotH - MarginB) + "\"/><text class=\"finishlabel\" x=\"" +
           N(plot.X(z) - 4) + "\" y=\"" + N(MarginT + 10) + "\" text-anchor=\"end\">finish</text>";
}

// The finish line's z as the races saw it (the median, should a --set move it).
std::optional<double> FinishZ(const std::vector<SweepRace>& races) {
    // Races without a finish z are passed over. With none left the result is empty, and the plots
    // leave out the marker.
    std::vector<double> zs;
    for (const SweepRace& r : races)
        if (r.result.finishZ) zs.push_back(*r.result.finishZ);
    if (zs.empty()) return std::nullopt;
    return Quantile(zs, 0.5);
}

// Bars side by side per bin, one per player model, as a share of that model's races.
std::string GroupedHistogram(const std::vector<Group>& groups,
                             const std::function<std::optional<double>(const SweepRace&)>& valueOf,
                             double binWidth, bool integerBins, const std::string& xTitle,
                             bool shareOfModel, const std::string& label,
                             std::optional<double> finishZ = std::nullopt) {
    // Positions along the track are drawn from the start line to the finish at least.
    std::optional<double> lo, hi;
    if (finishZ) {
        lo = 0;
        hi = *finishZ;
    }
    // Widens the range to take in each value, so one beyond the finish line still gets a bar.
    // Without a finish line, the first value sets both ends.
    for (const Group& g : groups)
        for (const SweepRace* r : g.races)
            if (const auto v = valueOf(*r)) {
                lo = std::min(lo.value_or(*v), *v);
                hi = std::max(hi.value_or(*v), *v);
            }
    if (!lo) return "<p class=\"empty\">No race gives a value here.</p>";
    // A range far wider than the game's (values set far apart, say) gets wider bins.
    if (binWidth <= 0 || (*hi - *lo) / binWidth > MaxBins) {
        // A binWidth of 0 is how a caller asks for a fitting width. A given width is replaced too
        // when it needs over 200 bins: 10 units over a range of 2500 would be 250.
        binWidth = NiceStep(*hi - *lo, 18);
        // Bins centred on whole numbers make sense only while each is 1 wide.
        integerBins = integerBins && binWidth == 1;
    }
    // Whole-number bins start half a unit early, so that the value 0 sits in the middle of -0.5 to
    // 0.5. Other bins start at a multiple of their width; the 1e-9 offsets rounding, as 0.3 / 0.1
    // comes out just below 3 and would fall to 2.
    const double start =
        integerBins ? std::floor(*lo) - 0.5 : std::floor(*lo / binWidth + 1e-9) * binWidth;
    // The extra bin takes in the highest value itself: from 0 to 40 in steps of 10 there are 5
    // bins, and 40 opens the last.
    const int bins = std::max(1, static_cast<int>(std::floor((*hi - start) / binWidth + 1e-9)) + 1);
    std::vector<std::vector<double>> counts(groups.size(), std::vector<double>(bins, 0));
    double top = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        for (const SweepRace* r : groups[gi].races)
            if (const auto v = valueOf(*r)) {
                // Uses the same 1e-9 as the bin count, and the clamp keeps rounding at either end
                // from reaching outside counts.
                const int b = std::clamp(
                    static_cast<int>(std::floor((*v - start) / binWidth + 1e-9)), 0, bins - 1);
                counts[gi][b] += 1;
            }
        for (double& c : counts[gi]) {
            // Divides by all the races of the model, also those that gave no value, so the bars of
            // a model can add up to less than 100 %. The highest bar is taken after this step, in
            // the unit that is drawn.
            if (shareOfModel) c = groups[gi].races.empty() ? 0 : 100 * c / groups[gi].races.size();
            top = std::max(top, c);
        }
    }
    // The upper end leaves 8 % of space above the highest bar.
    Plot plot(start, start + bins * binWidth, 0, top * 1.08, xTitle,
              shareOfModel ? "share of the model's races (%)" : "races");
    // The bars of a bin fill 84 % of its width, shared equally by the models: 28 % each for three.
    const double slot = (plot.X(start + binWidth) - plot.X(start)) * 0.84;
    const double barW = slot / groups.size();
    for (size_t gi = 0; gi < groups.size(); ++gi)
        for (int b = 0; b < bins; ++b) {
            if (counts[gi][b] <= 0) continue;
            const double b0 = start + b * binWidth;
            // Half of the unused width goes before the first bar, which centres the set in its
            // bin; each further model moves one bar to the right.
            const double x =
                plot.X(b0) + (plot.X(b0 + binWidth) - plot.X(b0) - slot) / 2 + gi * barW;
            // For whole numbers the middle of the bin is the value: a bin from -0.5 is labelled 0.
            const std::string range =
                integerBins ? N(b0 + 0.5, 0) : N(b0, 2) + " to " + N(b0 + binWidth, 2);
            plot.Add(Rect(x, plot.Y(counts[gi][b]), barW, plot.Y(0) - plot.Y(counts[gi][b]),
                          PlayerColour(groups[gi].player),
                          std::string(PlayerModelName(groups[gi].player)) + ", " + range + ": " +
                              N(counts[gi][b], shareOfModel ? 1 : 0) +
                              (shareOfModel ? "%" : " races")));
        }
    std::vector<std::pair<double, std::string>> ticks;
    if (integerBins)
        for (int b = 0; b < bins; ++b) ticks.push_back({start + 0.5 + b, N(start + 0.5 + b, 0)});
    if (finishZ) plot.Add(FinishMarker(plot, *finishZ));
    return PlayerLegend(groups) + plot.Svg(label, ticks);
}

// The common size along the track: median line and 10-90 % band per model, at each z that at
// least a tenth of the model's races (and 3 at least) reached.
std::string SizeAlongTrack(const std::vector<Group>& groups, std::optional<double> finishZ) {
    struct Line {
        std::vector<double> z, p10, p50, p90;
    };
    std::vector<Line> lines(groups.size());
    double zMax = 0, sizeMax = 1;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        // Adding 9 before dividing rounds the tenth up: 95 races need 10 and 25 need 3, while the
        // minimum of 3 also holds for smaller groups.
        const size_t needed = std::max<size_t>(3, (groups[gi].races.size() + 9) / 10);
        // Needs no upper bound: past the longest list at stays empty, which is below the minimum
        // of 3. The count can only fall as i grows, so stopping at the first shortfall loses no
        // later point.
        for (size_t i = 0;; ++i) {
            std::vector<double> at;
            for (const SweepRace* r : groups[gi].races)
                if (i < r->result.sizes.size()) at.push_back(r->result.sizes[i]);
            if (at.size() < needed) break;
            // Sizes are stored without their z; the index gives it, one step for each entry.
            const double z = i * RaceResult::SizeStep;
            lines[gi].z.push_back(z);
            lines[gi].p10.push_back(Quantile(at, 0.1));
            lines[gi].p50.push_back(Quantile(at, 0.5));
            lines[gi].p90.push_back(Quantile(at, 0.9));
            zMax = std::max(zMax, z);
            // The scale follows the upper edge of the band, as single races above it are not
            // drawn.
            sizeMax = std::max(sizeMax, lines[gi].p90.back());
        }
    }
    // Zero means that no model has a point beyond the start, and one point makes no line.
    if (zMax <= 0) return "<p class=\"empty\">Too few races went far enough to draw a line.</p>";
    // Reaches at least to the finish, so the marker stays inside the plot when the lines end
    // earlier.
    Plot plot(0, std::max(zMax, finishZ.value_or(0)), 0, sizeMax * 1.08,
              "z along the track (units)", "common size", 1060);
    if (finishZ) plot.Add(FinishMarker(plot, *finishZ));
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const Line& l = lines[gi];
        // One model may have too few points although another has enough; it then gets no line.
        if (l.z.size() < 2) continue;
        std::string band, median;
        // The outline of the band runs forwards along the 90 % values and then back along the 10 %
        // values, which makes one closed shape.
        for (size_t i = 0; i < l.z.size(); ++i)
            band += N(plot.X(l.z[i]), 2) + "," + N(plot.Y(l.p90[i]), 2) + " ";
        // Counts from the last index down to 0. The test comes before the decrement takes effect
        // in the body, so the unsigned index is never used below zero.
        for (size_t i = l.z.size(); i-- > 0;)
            band += N(plot.X(l.z[i]), 2) + "," + N(plot.Y(l.p10[i]), 2) + " ";
        for (size_t i = 0; i < l.z.size(); ++i)
            median += N(plot.X(l.z[i]), 2) + "," + N(plot.Y(l.p50[i]), 2) + " ";
        const std::string colour = PlayerColour(groups[gi].player);
        plot.Add("<polygon points=\"" + band + "\" fill=\"" + colour +
                 "\" fill-opacity=\"0.16\" stroke=\"none\"/>");
        // The final median in the tooltip belongs to the last z drawn, where enough races
        // remained, and need not be the size at which the races ended.
        plot.Add("<polyline points=\"" + median + "\" fill=\"none\" stroke=\"" + colour +
                 "\" stroke-width=\"2.5\" stroke-linejoin=\"round\"><title>" +
                 PlayerModelName(groups[gi].player) + ": median size, ends at z " +
                 N(l.z.back(), 0) + " (final median " + N(l.p50.back(), 2) +
                 ")</title></polyline>");
    }
    return PlayerLegend(groups) + plot.Svg("size along the track");
}

std::string SummaryTable(const std::vector<Group>& groups) {
    std::string s =
        "<div class=\"scroll\"><table class=\"summary\"><thead><tr><th>player "
        "model</th><th>races</th><th>win</th>"
        "<th>lose</th><th>did not end</th><th>first place</th><th>median time (s)</th>"
        "<th>median final size</th><th>mean player's bites</th><th>mean bursts, all racers</th>"
        "<th>mean arcs lit"
        "</th></tr></thead><tbody>";
    for (const Group& g : groups) {
        double win = 0, lose = 0, other = 0, first = 0, eaten = 0, bursts = 0, arcs = 0;
        std::vector<double> times, sizes;
        for (const SweepRace* r : g.races) {
            const RaceResult& x = r->result;
            // Comparisons add 1 or 0, so these sums count races.
            win += x.outcome == Outcome::Win;
            lose += x.outcome == Outcome::Lose;
            other += !Ended(x);
            // A race without a place compares unequal to 1 and is not counted.
            first += x.place == 1;
            eaten += x.playerBites;
            bursts += x.allBursts;
            arcs += x.arcsFired;
            // The medians leave out races that did not end, whose time and size say nothing about
            // a finished level. The means of bites, bursts and arcs do include them, as they are
            // divided by all the races.
            if (Ended(x)) {
                times.push_back(x.seconds);
                sizes.push_back(x.finalSize);
            }
        }
        const double n = static_cast<double>(g.races.size());
        // A model without races shows a dash for the medians and 0 for the means, which avoids
        // dividing by zero.
        s += "<tr><td><i class=\"dot\" style=\"background:" + std::string(PlayerColour(g.player)) +
             "\"></i><b>" + PlayerModelName(g.player) + "</b><br><small>" + PlayerBlurb(g.player) +
             "</small></td><td>" + N(n, 0) + "</td><td>" + Percent(win, n) + "</td><td>" +
             Percent(lose, n) + "</td><td" + (other > 0 ? " class=\"bad\"" : "") + ">" +
             N(other, 0) + "</td><td>" + Percent(first, n) + "</td><td>" +
             (times.empty() ? "-" : N(Quantile(times, 0.5), 1)) + "</td><td>" +
             (sizes.empty() ? "-" : N(Quantile(sizes, 0.5), 2)) + "</td><td>" +
             N(n > 0 ? eaten / n : 0, 1) + "</td><td>" + N(n > 0 ? bursts / n : 0, 1) +
             "</td><td>" + N(n > 0 ? arcs / n : 0, 2) + "</td></tr>";
    }
    return s + "</tbody></table></div>";
}

// Sets and the scene path are quoted for the shell, while the seed and the model name need no
// quotes. The result is not yet escaped for HTML; UnendedRaces does that.
std::string ReplayCommand(const SweepSetup& setup, const SweepRace& race) {
    std::string command = "snacksprint --headless --seed " + std::to_string(race.seed) +
                          " --player " + PlayerModelName(race.player) + " --levels 1";
    for (const std::string& set : setup.sets) command += " --set " + ShellQuoted(set);
    if (!setup.scenePath.empty()) command += " " + ShellQuoted(setup.scenePath);
    return command + " --trace race.jsonl";
}

std::string UnendedRaces(const SweepSetup& setup, const std::vector<SweepRace>& races) {
    std::string rows;
    size_t count = 0;
    for (const SweepRace& r : races) {
        if (Ended(r.result)) continue;
        // Goes on counting after the list is full, so the total stays right: with 250 such races,
        // 200 are listed and the text reports 50 more.
        if (++count > MaxListedFaults) continue;
        rows += "<tr><td>" + std::to_string(r.seed) + "</td><td>" + PlayerModelName(r.player) +
                "</td><td class=\"bad\">" + Escape(OutcomeName(r.result.outcome)) + "</td><td>" +
                N(r.result.seconds, 1) + "</td><td>" + Escape(r.note) + "</td><td><code>" +
                Escape(ReplayCommand(setup, r)) + "</code></td></tr>";
    }
    if (count == 0) return "<p class=\"good\">Every race ended in a win or a loss.</p>";
    return "<p class=\"bad\">" + std::to_string(count) + " of " + std::to_string(races.size()) +
           " races ended neither in a win nor in a loss. Each is a fault to look into; the "
           "command replays it with a trace.</p><div class=\"scroll\"><table "
           "class=\"faults\"><thead><tr><th>seed</th>"
           "<th>player</th><th>outcome</th><th>seconds</th><th>note</th><th>replay</th></tr>"
           "</thead><tbody>" +
           rows + "</tbody></table></div>" +
           (count > MaxListedFaults
                ? "<p class=\"note\">The first " + std::to_string(MaxListedFaults) +
                      " are shown; " + std::to_string(count - MaxListedFaults) +
                      " more are in races.csv.</p>"
                : std::string());
}

}  // namespace

std::string SweepReportPage(const SweepSetup& setup, const std::vector<SweepRace>& races) {
    std::vector<Group> groups;
    // Groups follow the order of setup.players, which fixes the order of bars, rows and legends. A
    // model without races still gets its group.
    for (PlayerModel p : setup.players) {
        Group g{p, {}};
        for (const SweepRace& r : races)
            if (r.player == p) g.races.push_back(&r);
        groups.push_back(g);
    }
    // Taken over all models at once, so that both plots along the track mark the same finish line.
    const std::optional<double> finishZ = FinishZ(races);
    const std::string scene =
        setup.scenePath.empty() ? "the game's level scene" : Escape(setup.scenePath);

    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<title>Snack Sprint balance sweep</title><style>";
    html += PageStyle;
    html += "</style></head><body><header><h1>Snack Sprint balance sweep</h1><p>" + scene +
            " &middot; seeds 1&ndash;" + std::to_string(setup.seeds) + " &times; " +
            std::to_string(setup.players.size()) + " player model" +
            (setup.players.size() == 1 ? "" : "s") + " = " + std::to_string(races.size()) +
            " races, each one level from a fresh data folder</p></header><main>";

    html += "<section class=\"sets\"><h2>Scene values set for this sweep</h2>";
    if (setup.sets.empty()) {
        html += "<p>None: every race played the scene as saved.</p>";
    } else {
        html += "<ul>";
        for (const std::string& set : setup.sets)
            html += "<li><code>" + Escape(set) + "</code></li>";
        html += "</ul>";
    }
    html += "</section><div class=\"grid\">";

    html += Card("At a glance",
                 "Per player model. Times and sizes count races that ended; bites are the "
                 "items the player's racer ate, bursts the items that burst on any racer.",
                 SummaryTable(groups), true);

    html += Card(
        "Outcomes", "How each player model's races ended.",
        StackedShares(groups, {{"win", "#3a9d5d"}, {"lose", "#d9534f"}, {"did not end", "#7d3c98"}},
                      [](const SweepRace& r) {
                          // The last text has to equal the third category above, or these races
                          // would vanish from the bar.
                          return Ended(r.result) ? std::string(OutcomeName(r.result.outcome))
                                                 : std::string("did not end");
                      }));
    html += Card(
        "Places", "Where the player's racer crossed the finish line; a lost level has no place.",
        StackedShares(
            groups,
            {{"1st", "#e0a800"}, {"2nd", "#8fa3bf"}, {"3rd", "#b7773f"}, {"no place", "#d5d9e0"}},
            [](const SweepRace& r) {
                // Tests for a missing place before reading it. Any place other than 1 or 2 counts
                // as 3rd.
                if (!r.result.place) return std::string("no place");
                const int p = *r.result.place;
                return p == 1   ? std::string("1st")
                       : p == 2 ? std::string("2nd")
                                : std::string("3rd");
            }));
    // Race times and final sizes pass 0 as the bin width and leave the choice to the histogram,
    // since their range depends on the sweep.
    html +=
        Card("Race times", "Seconds from the level's start to its end screen, races that ended.",
             GroupedHistogram(
                 groups,
                 [](const SweepRace& r) -> std::optional<double> {
                     // No value means no bar, but the race still counts in the total, so the
                     // shares here are of all the races of the model.
                     if (!Ended(r.result)) return std::nullopt;
                     return r.result.seconds;
                 },
                 0, false, "race time (s)", true, "race times"));
    html += Card("Final sizes", "The common size when the level ended, races that ended.",
                 GroupedHistogram(
                     groups,
                     [](const SweepRace& r) -> std::optional<double> {
                         if (!Ended(r.result)) return std::nullopt;
                         return r.result.finalSize;
                     },
                     0, false, "final size", true, "final sizes"));
    html += Card("Arcs lit", "Multiplier arcs lit per race; only a first place reaches the arcs.",
                 GroupedHistogram(
                     groups,
                     [](const SweepRace& r) -> std::optional<double> {
                         // Arcs are whole numbers, hence bins of width 1 centred on them, with a
                         // tick for each.
                         if (!Ended(r.result)) return std::nullopt;
                         return r.result.arcsFired;
                     },
                     1, true, "arcs lit", true, "arcs lit"));
    html +=
        Card("Where levels are lost",
             "z of the player's racer when a damage took the size below the minimum "
             "(lost races only, 10 units a bar).",
             GroupedHistogram(
                 groups,
                 [](const SweepRace& r) -> std::optional<double> {
                     // Draws numbers of races instead of shares. With the finish line passed in,
                     // the axis runs from 0 to at least the finish, even when the losses lie close
                     // together.
                     if (r.result.outcome != Outcome::Lose) return std::nullopt;
                     return r.result.lostZ;
                 },
                 10, false, "z along the track (units)", false, "where levels are lost", finishZ));
    html += Card("The common size along the track",
                 "Median (line) and 10&ndash;90% band (shaded) of the size when the player's "
                 "racer first reached each z, every 5 units, over the races still running there "
                 "(drawn while a tenth of the model's races remain).",
                 SizeAlongTrack(groups, finishZ), true);
    html += Card("Races that did not end", "An outcome other than win or lose is a fault.",
                 UnendedRaces(setup, races), true);

    // Rebuilds the command line from the setup, with the models as the comma-separated list that
    // --players takes. DIR stays a placeholder for the reader to fill in.
    std::string command = "snacksprint --sweep " + std::to_string(setup.seeds) + " --players ";
    for (size_t i = 0; i < setup.players.size(); ++i)
        command += (i ? "," : "") + std::string(PlayerModelName(setup.players[i]));
    for (const std::string& set : setup.sets) command += " --set " + ShellQuoted(set);
    if (!setup.scenePath.empty()) command += " " + ShellQuoted(setup.scenePath);
    command += " --out DIR";
    // Shell quoting comes first and HTML escaping last, over the whole command, so the browser
    // shows the characters that the shell is meant to read.
    html += "</div><footer>The same races again: <code>" + Escape(command) +
            "</code>. Every number here comes from races.csv and sizes.csv beside this page."
            "</footer></main></body></html>\n";
    return html;
}

}  // namespace app
