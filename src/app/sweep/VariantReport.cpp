/*
 * Turns the races of a sweep into an HTML fragment that compares its variants: a table, a legend
 * and one SVG plot per figure. VariantsSideBySide sorts the races by player model and variant,
 * FiguresOf condenses each group into estimates with intervals, and Table and FigurePlot read
 * those through the list in TheFigures, so a figure added there appears in both. The groups are
 * indexed [player][variant] throughout, in the order of the two lists passed in. The list of
 * variants must not be empty, and the baseline must be an index into it.
 */
#include "app/sweep/VariantReport.h"

#include <cmath>
#include <functional>

#include "app/sweep/ReportParts.h"
#include "app/sweep/SvgPlot.h"

namespace app {

namespace {

using namespace svg;

constexpr double Z95 = 1.96;  // standard normal quantile of a two-sided 95 % interval

// What one player model's races of one variant give.
struct Figures {
    // The number of races in the group; 0 means that the three shares below hold no estimate,
    // which AsMean turns into "nothing".
    double races = 0;
    ShareEstimate win, first, lose;
    // Empty when fewer than two of the races ended, even if the shares have values.
    std::optional<MeanEstimate> time;
};

Figures FiguresOf(const std::vector<const SweepRace*>& races) {
    Figures f;
    double win = 0, first = 0, lose = 0;
    std::vector<double> times;
    for (const SweepRace* r : races) {
        // Each comparison adds 1 or 0, so the sums are counts, kept as double for the divisions in
        // WilsonShare.
        win += r->result.outcome == Outcome::Win;
        lose += r->result.outcome == Outcome::Lose;
        first += r->result.place == 1;
        // Only races that ended give a time, while the shares are taken of all races in the group.
        // With 10 races of which 7 ended, the mean time rests on 7 values and the win share still
        // divides by 10.
        if (Ended(r->result.outcome)) times.push_back(r->result.seconds);
    }
    f.races = static_cast<double>(races.size());
    f.win = WilsonShare(win, f.races);
    f.first = WilsonShare(first, f.races);
    f.lose = WilsonShare(lose, f.races);
    f.time = MeanWithInterval(times);
    return f;
}

// One figure of the four, read from Figures: its value and interval, or nothing.
struct Figure {
    const char* name;
    const char* unit;  // "%" or " s"
    std::function<std::optional<MeanEstimate>(const Figures&)> of;
};

// Brings a share into the form the mean time already has, so that the table and the plots can
// treat the four figures alike. Without races there is no value, rather than a share of 0 % that
// would look like a result.
std::optional<MeanEstimate> AsMean(const ShareEstimate& s, double races) {
    if (races <= 0) return std::nullopt;
    return MeanEstimate{s.share, s.low, s.high};
}

const std::vector<Figure>& TheFigures() {
    // Built once, on the first call. The order here is the order of the table's columns and of the
    // plots.
    static const std::vector<Figure> figures = {
        {"win", "%", [](const Figures& f) { return AsMean(f.win, f.races); }},
        {"first place", "%", [](const Figures& f) { return AsMean(f.first, f.races); }},
        {"loss", "%", [](const Figures& f) { return AsMean(f.lose, f.races); }},
        {"mean time", " s", [](const Figures& f) { return f.time; }},
    };
    return figures;
}

// Above or below the baseline's interval: a mark, or nothing within it.
std::string Mark(const std::optional<MeanEstimate>& value,
                 const std::optional<MeanEstimate>& baseline) {
    if (!value || !baseline) return {};
    // The value's mean is compared with the baseline's interval; the value's own interval plays no
    // part. Against a baseline of 40 to 60, a mean of 61 gets the upward mark, 39 the downward
    // one, and 60 exactly none.
    if (value->mean > baseline->high) return "\u25b2";
    if (value->mean < baseline->low) return "\u25bc";
    return {};
}

std::string Cell(const std::optional<MeanEstimate>& value, const char* unit,
                 const std::string& mark) {
    if (!value) return "<td>-</td>";
    const int decimals = 1;
    // A mark changes both the cell's class and its text, so the difference can be styled and is
    // still readable without colour.
    return std::string("<td") + (mark.empty() ? "" : " class=\"diff\"") + ">" +
           (mark.empty() ? "" : "<b>" + mark + "</b> ") + N(value->mean, decimals) + unit +
           "<br><small>" + N(value->low, decimals) + "&ndash;" + N(value->high, decimals) +
           "</small></td>";
}

std::string Table(const std::vector<ReportVariant>& variants, size_t baseline,
                  const std::vector<PlayerModel>& players,
                  const std::vector<std::vector<Figures>>& figures) {
    std::string s =
        "<div class=\"scroll\"><table class=\"variants\"><thead><tr><th>player model</th>"
        "<th>variant</th><th>races</th>";
    for (const Figure& f : TheFigures()) s += std::string("<th>") + f.name + "</th>";
    s += "</tr></thead><tbody>";
    // Rows are grouped by player model. The model's name and colour stand only in the first row of
    // its group, and from the second group on that row has a class of its own to set it apart.
    for (size_t p = 0; p < players.size(); ++p)
        for (size_t v = 0; v < variants.size(); ++v) {
            const Figures& own = figures[p][v];
            s += std::string("<tr") + (v == 0 && p > 0 ? " class=\"first\"" : "") + "><td>" +
                 (v == 0 ? "<i class=\"dot\" style=\"background:" +
                               std::string(PlayerColour(players[p])) + "\"></i><b>" +
                               PlayerModelName(players[p]) + "</b>"
                         : std::string()) +
                 "</td><td>" + Escape(variants[v].label) +
                 (v == baseline ? " <small>(baseline)</small>" : "") + "</td><td>" +
                 N(own.races, 0) + "</td>";
            for (const Figure& f : TheFigures()) {
                const auto value = f.of(own);
                // The baseline's own row is never marked; the others are compared with the
                // baseline of the same player model, not across models.
                s += Cell(value, f.unit,
                          v == baseline ? std::string() : Mark(value, f.of(figures[p][baseline])));
            }
            s += "</tr>";
        }
    return s + "</tbody></table></div>";
}

// A figure against the variant: a line per player model through its points, each point with
// its interval as a bar; the baseline's column drawn as a dashed line.
std::string FigurePlot(const Figure& figure, const std::vector<ReportVariant>& variants,
                       size_t baseline, const std::string& axisTitle,
                       const std::vector<PlayerModel>& players,
                       const std::vector<std::vector<Figures>>& figures) {
    bool numeric = true;
    // A single variant without an x puts the whole plot on list positions 0, 1, 2 and so on, since
    // numbers and positions cannot share one axis.
    for (const ReportVariant& v : variants) numeric = numeric && v.x.has_value();
    auto xOf = [&](size_t v) { return numeric ? *variants[v].x : static_cast<double>(v); };
    double x0 = xOf(0), x1 = xOf(0), top = 0;
    for (size_t v = 0; v < variants.size(); ++v) {
        x0 = std::min(x0, xOf(v));
        x1 = std::max(x1, xOf(v));
        // The top of the axis follows the upper ends of the intervals, not the means, so that the
        // bars fit in.
        for (size_t p = 0; p < players.size(); ++p)
            if (const auto value = figure.of(figures[p][v])) top = std::max(top, value->high);
    }
    // A little room either side, so that the end points and their bars are not on the axes.
    const double pad = x1 > x0 ? (x1 - x0) * 0.06 : 0.5;
    // Wrapped in a string to compare the text; comparing the two char pointers would compare
    // addresses.
    const bool share = std::string(figure.unit) == "%";
    // A share's axis ends between 10 and 100 %: a highest bar end of 4 gives 10, so that tiny
    // shares are not blown up, 50 gives 55, and 95 gives 100 rather than 104.5. Times have no such
    // limits.
    Plot plot(x0 - pad, x1 + pad, 0, share ? std::max(10.0, std::min(100.0, top * 1.1)) : top * 1.1,
              axisTitle, std::string(figure.name) + (share ? " (% of races)" : " (s)"));
    std::vector<std::pair<double, std::string>> ticks;
    // Positions mean nothing without their labels, so those are passed however many there are.
    // Numeric variants pass them only up to 8, and beyond that the list stays empty.
    if (!numeric || variants.size() <= 8)
        for (size_t v = 0; v < variants.size(); ++v) ticks.push_back({xOf(v), variants[v].label});
    const double bx = plot.X(xOf(baseline));
    plot.Add("<line class=\"finish\" x1=\"" + N(bx) + "\" x2=\"" + N(bx) + "\" y1=\"" + N(MarginT) +
             "\" y2=\"" + N(PlotH - MarginB) + "\"/>");
    for (size_t p = 0; p < players.size(); ++p) {
        const std::string colour = PlayerColour(players[p]);
        std::string line, points;
        for (size_t v = 0; v < variants.size(); ++v) {
            const auto value = figure.of(figures[p][v]);
            // A variant without a value has no point, and the line joins its neighbours directly.
            if (!value) continue;
            const double x = plot.X(xOf(v));
            line += N(x, 2) + "," + N(plot.Y(value->mean), 2) + " ";
            const std::string mark =
                v == baseline ? std::string() : Mark(value, figure.of(figures[p][baseline]));
            points += "<line x1=\"" + N(x, 2) + "\" x2=\"" + N(x, 2) + "\" y1=\"" +
                      N(plot.Y(value->low), 2) + "\" y2=\"" + N(plot.Y(value->high), 2) +
                      "\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/>";
            // A point outside the baseline's interval is drawn larger and hollow, and its tooltip
            // says so in words.
            points += "<circle cx=\"" + N(x, 2) + "\" cy=\"" + N(plot.Y(value->mean), 2) +
                      "\" r=\"" + (mark.empty() ? "3.5" : "5.5") + "\" fill=\"" +
                      (mark.empty() ? colour : std::string("#fff")) + "\" stroke=\"" + colour +
                      "\" stroke-width=\"2\"><title>" +
                      Escape(std::string(PlayerModelName(players[p])) + ", " + variants[v].label +
                             ": " + N(value->mean, 1) + figure.unit + " (" + N(value->low, 1) +
                             " to " + N(value->high, 1) + ")" +
                             (mark.empty() ? "" : ", outside the baseline's interval")) +
                      "</title></circle>";
        }
        // SVG paints in document order, so the line goes in first and the points after it;
        // otherwise the line would run across the white centres of the marked points.
        plot.Add("<polyline points=\"" + line + "\" fill=\"none\" stroke=\"" + colour +
                 "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>" + points);
    }
    return plot.Svg(std::string(figure.name) + " against the variant", ticks);
}

}  // namespace

// The Wilson interval stays useful for small counts and for shares near 0 or 100 %, where the
// plain normal interval shrinks to nothing. For 5 of 10 it gives 50 with 23.7 to 76.3; for 0 of 10
// it gives 0 with 0 to 27.8. The share returned is the plain one, not the interval's centre, so it
// need not lie in the middle.
ShareEstimate WilsonShare(double count, double total) {
    if (total <= 0) return {};
    const double p = count / total, z2 = Z95 * Z95;
    const double centre = (p + z2 / (2 * total)) / (1 + z2 / total);
    const double half =
        Z95 * std::sqrt(p * (1 - p) / total + z2 / (4 * total * total)) / (1 + z2 / total);
    // The limits catch rounding that would push an end just past 0 or 100 %.
    return {100 * p, 100 * std::max(0.0, centre - half), 100 * std::min(1.0, centre + half)};
}

std::optional<MeanEstimate> MeanWithInterval(const std::vector<double>& values) {
    // The spread is divided by n - 1 below, so a single value has no interval.
    if (values.size() < 2) return std::nullopt;
    const double n = static_cast<double>(values.size());
    double sum = 0;
    for (const double v : values) sum += v;
    const double mean = sum / n;
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    // The sample standard deviation over the root of n, times the quantile. For 10, 12 and 14 the
    // mean is 12, the squares sum to 8, the deviation is 2, and the interval runs from about 9.74
    // to 14.26.
    const double half = Z95 * std::sqrt(squares / (n - 1)) / std::sqrt(n);
    return MeanEstimate{mean, mean - half, mean + half};
}

std::string VariantsSideBySide(const std::vector<ReportVariant>& variants, size_t baseline,
                               const std::string& axisTitle,
                               const std::vector<PlayerModel>& players,
                               const std::vector<SweepRace>& races) {
    // Holds pointers into races, which are used only during this call. Combinations without races
    // keep an empty list and so still get a row in the table.
    std::vector<std::vector<std::vector<const SweepRace*>>> split(
        players.size(), std::vector<std::vector<const SweepRace*>>(variants.size()));
    for (const SweepRace& r : races)
        for (size_t p = 0; p < players.size(); ++p)
            if (players[p] == r.player && r.variant < variants.size())
                split[p][r.variant].push_back(&r);
    std::vector<std::vector<Figures>> figures(players.size());
    for (size_t p = 0; p < players.size(); ++p)
        for (const auto& own : split[p]) figures[p].push_back(FiguresOf(own));
    std::string plots;
    for (const Figure& f : TheFigures())
        plots += "<div><h3>" + std::string(f.name) + "</h3>" +
                 FigurePlot(f, variants, baseline, axisTitle, players, figures) + "</div>";
    std::vector<std::pair<std::string, std::string>> legend;
    for (PlayerModel p : players) legend.push_back({PlayerModelName(p), PlayerColour(p)});
    return Table(variants, baseline, players, figures) + Legend(legend) + "<div class=\"plots\">" +
           plots + "</div>";
}

}  // namespace app
