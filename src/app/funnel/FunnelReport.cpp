/*
 * Builds the funnel's HTML page as one string, charts included. FunnelReportPage writes the header
 * counts and then a grid of cards, whose contents come from the helpers above it; they only read
 * the funnel and the input. The charts share one layout: the level at index i owns the column from
 * i to i + 1, so labels and dots sit at i + 0.5. A missing rate or time leaves a gap in the dot
 * charts and a dash in the table, while the bar charts need a number for each level.
 */
#include "app/funnel/FunnelReport.h"

#include <algorithm>
#include <functional>

#include "app/sweep/ReportParts.h"
#include "app/sweep/SvgPlot.h"

namespace app {

namespace {

using namespace svg;

// Colours go by role across the cards: the one for gone also marks where sessions end, and the one
// for started also draws attempts and finish times.
constexpr const char* StartedColour = "#2f6fde";
constexpr const char* CompletedColour = "#3a9d5d";
constexpr const char* GoneColour = "#d9534f";
constexpr const char* PlayersColour = "#1d2330";

std::string LevelName(int level) {
    return "level " + std::to_string(level);
}

// Level numbers under a chart of one column per level: every one, or a round step of them.
std::vector<std::pair<double, std::string>> LevelTicks(const Funnel& funnel) {
    // Rounding up keeps the labels to 12 at most: 12 levels give a step of 1, 13 give 24 / 12 = 2
    // and so 7 labels, 30 give 41 / 12 = 3 and so 10.
    const size_t step = std::max<size_t>(1, (funnel.levels.size() + 11) / 12);
    std::vector<std::pair<double, std::string>> ticks;
    // Columns go by index, not by level number: a level without reports takes no space, so the
    // label has to come from the row itself.
    for (size_t i = 0; i < funnel.levels.size(); i += step)
        ticks.push_back({static_cast<double>(i) + 0.5, std::to_string(funnel.levels[i].level)});
    return ticks;
}

// One set of bars in a chart. The value function has to return a number for each level; it cannot
// say "none", so a caller passes 0 for that.
struct Series {
    std::string name;
    std::string colour;
    std::function<double(const FunnelLevel&)> value;
};

// Side-by-side bars per level, one per series.
std::string LevelBars(const Funnel& funnel, const std::vector<Series>& series,
                      const std::string& yTitle, const std::string& label, double width = PlotW) {
    // The highest value of all series sets one common scale, so bars of different series can be
    // compared by height.
    double top = 0;
    for (const FunnelLevel& row : funnel.levels)
        for (const Series& s : series) top = std::max(top, s.value(row));
    // The 1.05 leaves 5% of headroom above the tallest bar.
    Plot plot(0, static_cast<double>(funnel.levels.size()), 0, top * 1.05, "level", yTitle, width);
    const double band = plot.X(1) - plot.X(0);
    // The bars of a level share 80% of its column, with 10% left free on either side: three series
    // get about 0.27 of the column each. The division needs at least one series.
    const double barWidth = band * 0.8 / series.size();
    for (size_t i = 0; i < funnel.levels.size(); ++i) {
        const FunnelLevel& row = funnel.levels[i];
        for (size_t k = 0; k < series.size(); ++k) {
            const double v = series[k].value(row);
            // SVG's y grows downwards, so the bar starts at its upper edge, Y(v), and its height
            // is Y(0) - Y(v).
            plot.Add(Rect(plot.X(i) + band * 0.1 + barWidth * k, plot.Y(v), barWidth,
                          plot.Y(0) - plot.Y(v), series[k].colour,
                          LevelName(row.level) + ", " + series[k].name + ": " + N(v, 2)));
        }
    }
    std::vector<std::pair<std::string, std::string>> legend;
    for (const Series& s : series) legend.push_back({s.name, s.colour});
    // A single series goes without a legend, as the axis title already says what the bars are.
    return plot.Svg(label, LevelTicks(funnel)) + (series.size() > 1 ? Legend(legend) : "");
}

double SessionShare(const Funnel& funnel, const FunnelLevel& row) {
    // Starting with 100.0 makes the whole sum floating point, where whole numbers would cut the
    // fraction off: 3 of 8 sessions give 37.5. No sessions give 0 rather than a division by zero.
    return funnel.sessions ? 100.0 * row.sessionsEnding / funnel.sessions : 0;
}

// Median (dot) and 10-90 % range (line) of the time from a level's start to its end.
std::string FinishTimes(const Funnel& funnel) {
    double top = 0;
    // The times are sorted, so back() is the longest. The scale therefore reaches the slowest
    // finish, not just the 90% mark that is drawn.
    for (const FunnelLevel& row : funnel.levels)
        if (!row.secondsToFinish.empty()) top = std::max(top, row.secondsToFinish.back());
    Plot plot(0, static_cast<double>(funnel.levels.size()), 0, top * 1.05, "level",
              "seconds from start to finish");
    for (size_t i = 0; i < funnel.levels.size(); ++i) {
        const FunnelLevel& row = funnel.levels[i];
        // A level without a timed finish keeps its column and label but gets no mark.
        if (row.secondsToFinish.empty()) continue;
        const double x = plot.X(i + 0.5);
        const double p10 = Quantile(row.secondsToFinish, 0.1);
        const double p50 = Quantile(row.secondsToFinish, 0.5);
        const double p90 = Quantile(row.secondsToFinish, 0.9);
        plot.Add("<line x1=\"" + N(x) + "\" x2=\"" + N(x) + "\" y1=\"" + N(plot.Y(p10)) +
                 "\" y2=\"" + N(plot.Y(p90)) + "\" stroke=\"" + StartedColour +
                 "\" stroke-width=\"3\" opacity=\".45\"/><circle cx=\"" + N(x) + "\" cy=\"" +
                 N(plot.Y(p50)) + "\" r=\"4\" fill=\"" + StartedColour + "\"><title>" +
                 Escape(LevelName(row.level) + ": median " + N(p50, 1) + " s, 10-90% " + N(p10, 1) +
                        "-" + N(p90, 1) + " s, " + std::to_string(row.secondsToFinish.size()) +
                        " finishes") +
                 "</title></circle>");
    }
    return plot.Svg("time from start to finish", LevelTicks(funnel));
}

// The players' win rate per level as a line, and the sweep's per player model beside it.
std::string WinRates(const Funnel& funnel) {
    // The scale is fixed at 0 to 100 whatever the data, while the rates come as fractions: hence
    // each 100 * below.
    Plot plot(0, static_cast<double>(funnel.levels.size()), 0, 100, "level", "won (%)");
    // Draws one dot per level that has a rate and gathers the same points for the line that joins
    // them. Players and sweep both go through it, so they are placed alike.
    auto line = [&](const std::string& name, const std::string& colour,
                    const std::function<std::optional<double>(const FunnelLevel&)>& rate) {
        std::string points;
        for (size_t i = 0; i < funnel.levels.size(); ++i) {
            const std::optional<double> r = rate(funnel.levels[i]);
            // The line skips such a level and joins its neighbours: with rates for levels 1 and 3
            // only, it runs straight across the column of level 2.
            if (!r) continue;
            points += N(plot.X(i + 0.5)) + "," + N(plot.Y(100 * *r)) + " ";
            plot.Add("<circle cx=\"" + N(plot.X(i + 0.5)) + "\" cy=\"" + N(plot.Y(100 * *r)) +
                     "\" r=\"3.5\" fill=\"" + colour + "\"><title>" +
                     Escape(LevelName(funnel.levels[i].level) + ", " + name + ": " +
                            N(100 * *r, 1) + "%") +
                     "</title></circle>");
        }
        plot.Add("<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" points=\"" +
                 points + "\"/>");
    };
    std::vector<std::pair<std::string, std::string>> legend = {{"players", PlayersColour}};
    line("players", PlayersColour, [](const FunnelLevel& row) { return row.WinRate(); });
    // Legend entry and line are made in the same step from the same name and colour, which keeps
    // them matched.
    for (PlayerModel p : funnel.simulatedPlayers) {
        const std::string name = std::string("sweep, ") + PlayerModelName(p);
        legend.push_back({name, PlayerColour(p)});
        line(name, PlayerColour(p),
             [&funnel, p](const FunnelLevel&) { return funnel.SimulatedWinRate(p); });
    }
    return plot.Svg("win rate per level", LevelTicks(funnel)) + Legend(legend);
}

// A missing value becomes a dash without its unit, so it can be told from a measured 0.
std::string Cell(const std::optional<double>& value, int decimals, const std::string& unit = "") {
    return "<td>" + (value ? N(*value, decimals) + unit : std::string("-")) + "</td>";
}

// The cells have to be written in the order of the nine header columns; nothing else ties a number
// to its heading.
std::string NumbersTable(const Funnel& funnel) {
    std::string s =
        "<div class=\"scroll\"><table><thead><tr><th>level</th><th>installs started</th>"
        "<th>completed</th><th>gone after failing</th><th>attempts</th><th>attempts per "
        "completion</th><th>won</th><th>median s</th><th>sessions ending here</th></tr></thead>"
        "<tbody>";
    for (const FunnelLevel& row : funnel.levels) {
        std::optional<double> median;
        if (!row.secondsToFinish.empty()) median = Quantile(row.secondsToFinish, 0.5);
        std::optional<double> won;
        // WinRate is a fraction and the column shows per cent, so 0.25 becomes 25; an absent rate
        // stays absent and reaches Cell as a dash.
        if (row.WinRate()) won = 100 * *row.WinRate();
        s += "<tr><td>" + std::to_string(row.level) + "</td><td>" +
             std::to_string(row.installsStarted) + "</td><td>" +
             std::to_string(row.installsCompleted) + " <small>(" +
             Percent(row.installsCompleted, row.installsStarted) + ")</small></td><td>" +
             std::to_string(row.installsGone) + "</td><td>" + std::to_string(row.attempts) +
             "</td>" + Cell(row.AttemptsPerCompletion(), 2) + Cell(won, 1, "%") + Cell(median, 1) +
             "<td>" + std::to_string(row.sessionsEnding) + " <small>(" +
             Percent(row.sessionsEnding, funnel.sessions) + ")</small></td></tr>";
    }
    return s + "</tbody></table></div>";
}

std::string BadLines(const FunnelInput& input) {
    if (input.badLineCount == 0)
        return "<p class=\"good\">Every line of the files is a report.</p>";
    // This is the count of all bad lines, while the table can only list those that AddText kept
    // with a reason.
    std::string s = "<p class=\"bad\">" + std::to_string(input.badLineCount) +
                    " lines are no level report and were skipped.</p><div class=\"scroll\"><table "
                    "class=\"faults\"><thead><tr><th>file</th><th>line</th><th>why</th></tr>"
                    "</thead><tbody>";
    for (const BadLine& bad : input.badLines)
        s += "<tr><td><code>" + Escape(bad.file) + "</code></td><td>" + std::to_string(bad.line) +
             "</td><td>" + Escape(bad.why) + "</td></tr>";
    s += "</tbody></table></div>";
    // With 250 bad lines the text above says 250, the table holds 200, and this note explains the
    // difference.
    if (input.badLineCount > input.badLines.size())
        s += "<p class=\"note\">The first " + std::to_string(input.badLines.size()) +
             " are shown.</p>";
    return s;
}

}  // namespace

std::string FunnelReportPage(const FunnelInput& input, const Funnel& funnel,
                             const FunnelOptions& options) {
    std::string platforms;
    // AddText counts the platform before it sets other kinds of report aside, so these numbers can
    // add up to more than the level reports named in the header.
    for (const auto& [name, count] : input.platforms)
        platforms +=
            (platforms.empty() ? "" : ", ") + std::to_string(count) + " from " + Escape(name);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<title>Snack Sprint level funnel</title><style>";
    html += ReportStyle;
    html += "</style></head><body><header><h1>Snack Sprint level funnel</h1><p>" +
            std::to_string(input.events.size()) + " level reports of " +
            std::to_string(funnel.installs) + " installs in " + std::to_string(funnel.sessions) +
            " sessions, from " + std::to_string(input.files.size()) + " file" +
            (input.files.size() == 1 ? "" : "s") +
            (platforms.empty() ? "" : " (" + platforms + ")") + "; " +
            std::to_string(input.duplicates) + " repeated reports dropped</p></header><main>";
    // Without levels the charts would have no columns and no scale, so one sentence takes the
    // place of the cards.
    if (funnel.levels.empty()) {
        html += "<p class=\"empty\">The files hold no level reports.</p>";
    } else {
        html += "<div class=\"grid\">";
        // Drawn at twice the usual plot width, since each level's column has to hold three bars.
        html += Card("The funnel",
                     "Per level: the installs that started it, that completed it, and that never "
                     "reported again after failing it.",
                     LevelBars(funnel,
                               {{"started", StartedColour,
                                 [](const FunnelLevel& r) { return double(r.installsStarted); }},
                                {"completed", CompletedColour,
                                 [](const FunnelLevel& r) { return double(r.installsCompleted); }},
                                {"gone after failing", GoneColour,
                                 [](const FunnelLevel& r) { return double(r.installsGone); }}},
                               "installs", "installs per level", 2 * PlotW),
                     true);
        // value_or(0) turns a missing ratio into a bar without height, which is what the caption
        // tells the reader.
        html +=
            Card("Attempts per completion",
                 "Starts of the level for each time it was completed; a level nobody "
                 "completed has no bar.",
                 LevelBars(
                     funnel,
                     {{"attempts per completion", StartedColour,
                       [](const FunnelLevel& r) { return r.AttemptsPerCompletion().value_or(0); }}},
                     "attempts", "attempts per completion"));
        // The lambda captures the funnel because a share needs the total number of sessions, which
        // a row does not hold.
        html +=
            Card("Where sessions end", "The share of sessions whose last report is of the level.",
                 LevelBars(funnel,
                           {{"sessions ending", GoneColour,
                             [&](const FunnelLevel& r) { return SessionShare(funnel, r); }}},
                           "sessions (%)", "where sessions end"));
        html += Card("Time from start to finish",
                     "Median (dot) and 10&ndash;90% range of the seconds between a level's start "
                     "and its finish in the same session.",
                     FinishTimes(funnel));
        // The caption goes by options.sweepDir but the lines go by funnel.simulatedPlayers:
        // whoever fills one has to fill the other, or text and chart disagree.
        html += Card("Won",
                     options.sweepDir.empty()
                         ? "The share of the level's finishes that completed it."
                         : "The share of the level's finishes that completed it, beside the "
                           "balance sweep's win rate of each player model, the same for every "
                           "level since each level plays the same scene (" +
                               Escape(options.sweepDir) + ").",
                     WinRates(funnel));
        html += Card("Per level", "Every number above, as funnel.csv holds it.",
                     NumbersTable(funnel), true);
        html += Card("Lines skipped", "Lines of the files that are no level report.",
                     BadLines(input), true);
        html += "</div>";
    }
    html +=
        "<footer>From <code>snacksprint --funnel</code>; every number here is in funnel.csv "
        "beside this page.</footer></main></body></html>\n";
    return html;
}

}  // namespace app
