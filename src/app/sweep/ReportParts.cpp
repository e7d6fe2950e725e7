/*
 * Builds pieces of an HTML report on a sweep as strings: the style sheet, a colour and a
 * description for each player model, and two tables of races. UnendedRaces and WorstRaces divide
 * the races by Ended, so no race is in both tables. Each row carries a command from ReplayCommand,
 * which quotes for the shell first; the table then escapes the whole command for HTML. A race's
 * variant field is an index into the variants list, so the two must belong together.
 */
#include "app/sweep/ReportParts.h"

#include <algorithm>
#include <map>

#include "app/sweep/SvgPlot.h"

namespace app {

namespace {

using namespace svg;

constexpr size_t MaxListedFaults = 200;  // a longer list helps nobody; races.csv has them all
constexpr size_t WorstOfEachKind = 5;    // rows of each kind in the table of worst races

// Gives no cell at all with fewer than two variants. The table headers leave out their variant
// column by the same test, so these conditions have to change together or the columns shift.
// r.variant is used as an index without a check.
std::string VariantCell(const std::vector<ReportVariant>& variants, const SweepRace& r) {
    if (variants.size() < 2) return {};
    return "<td>" + Escape(variants[r.variant].label) + "</td>";
}

}  // namespace

// A raw string, so a C++ comment placed inside would become part of the CSS. Class names such as
// bad, good, faults, scroll, note and empty are written out again in the functions below and must
// match. min-width:0 lets a grid card become narrower than its content, so a wide table can scroll
// inside .scroll.
const char* const ReportStyle = R"(
:root{--ink:#1d2330;--soft:#5b6475;--line:#dfe3ea;--bg:#f4f6fa;--card:#fff}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif}
header{background:linear-gradient(120deg,#2f6fde,#7b4fd6);color:#fff;padding:28px 36px 24px}
header h1{margin:0 0 4px;font-size:28px}
header p{margin:0;opacity:.92}
main{max-width:1120px;margin:0 auto;padding:22px 24px 40px}
.sets{background:#fff8e6;border:1px solid #f2d58a;border-radius:10px;padding:12px 16px;margin-bottom:18px}
.sets h2{font-size:15px;margin:0 0 6px}
.sets ul{margin:0;padding-left:20px}
code{font:13px/1.4 ui-monospace,"DejaVu Sans Mono",monospace;background:#eef1f6;padding:1px 5px;border-radius:4px;word-break:break-all}
.grid{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(500px,100%),1fr));gap:18px}
.card{background:var(--card);border:1px solid var(--line);border-radius:12px;padding:16px 18px;box-shadow:0 1px 2px rgba(20,30,50,.05)}
.card.wide{grid-column:1/-1}
.card{min-width:0}
.scroll{overflow-x:auto}
.card h2{margin:0 0 2px;font-size:18px}
.note{margin:0 0 10px;color:var(--soft);font-size:13px}
svg.plot{width:100%;height:auto;display:block}
svg .grid{stroke:#edf0f4;stroke-width:1}
svg .axis{stroke:#9aa3b2;stroke-width:1}
svg .tick{fill:#5b6475;font-size:11px}
svg .title{fill:#2b3242;font-size:12.5px;font-weight:600}
svg .label{fill:#2b3242;font-size:13px;font-weight:600;dominant-baseline:middle}
svg .finish{stroke:#1d2330;stroke-width:1.5;stroke-dasharray:5 4}
svg .finishlabel{fill:#1d2330;font-size:12px;font-weight:600}
svg .inbar{fill:#fff;font-size:12px;font-weight:700;dominant-baseline:middle}
.legend{display:flex;flex-wrap:wrap;gap:14px;font-size:13px;color:var(--soft);margin:2px 0 6px}
.legend i,.dot{display:inline-block;width:12px;height:12px;border-radius:3px;margin-right:6px;vertical-align:-1px}
table{border-collapse:collapse;width:100%;font-size:14px}
th,td{padding:7px 9px;border-bottom:1px solid var(--line);text-align:right;vertical-align:top}
th:first-child,td:first-child{text-align:left}
th{color:var(--soft);font-weight:600;font-size:12.5px}
small{color:var(--soft)}
.faults td,.faults th{text-align:left}
.variants td:nth-child(2),.variants th:nth-child(2){text-align:left}
.bad{color:#b3261e;font-weight:600}
.good{color:#2e7d32;font-weight:600}
.empty{color:var(--soft)}
footer{color:var(--soft);font-size:13px;margin-top:22px}
.variants tr.first td{border-top:2px solid var(--line)}
.variants td.diff{background:#fff3e0}
.plots{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(460px,100%),1fr));gap:8px 18px}
.plots h3{margin:10px 0 0;font-size:14px;color:var(--soft)}
)";

const char* PlayerColour(PlayerModel model) {
    switch (model) {
        case PlayerModel::Autoplay:
            return "#2f6fde";
        case PlayerModel::Idle:
            return "#8a8f98";
        case PlayerModel::Careless:
            return "#ec8a2f";
    }
    return "#000";
}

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

// Wraps the text in single quotes, inside which a POSIX shell takes each character literally. A
// single quote cannot stand there itself, so it becomes four characters: close, backslash, quote,
// open again. For example it's becomes 'it'\''s', and an empty text becomes ''.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The options are spelled as ParseRunOptions reads them. Seed 7 with the idle model, no settings
// and no scene path gives "snacksprint --headless --seed 7 --player idle --levels 1 --trace
// race.jsonl"; for a window, --headless and --trace are left out. The result is shell text and not
// HTML, so callers must escape it.
std::string ReplayCommand(const ReportVariant& variant, const SweepRace& race, bool inWindow) {
    std::string command = std::string("snacksprint") + (inWindow ? "" : " --headless") +
                          " --seed " + std::to_string(race.seed) + " --player " +
                          PlayerModelName(race.player) + " --levels 1";
    for (const std::string& set : variant.sets) command += " --set " + ShellQuoted(set);
    if (!variant.scenePath.empty()) command += " " + ShellQuoted(variant.scenePath);
    return command + (inWindow ? "" : " --trace race.jsonl");
}

std::string UnendedRaces(const std::vector<ReportVariant>& variants,
                         const std::vector<SweepRace>& races) {
    std::string rows;
    size_t count = 0;
    for (const SweepRace& r : races) {
        if (Ended(r.result.outcome)) continue;
        // Counts before it tests, so count covers the races past the limit too. With 250 such
        // races, 200 rows are built, the heading says 250 and the closing note says 50 more.
        if (++count > MaxListedFaults) continue;
        rows += "<tr><td>" + std::to_string(r.seed) + "</td><td>" + PlayerModelName(r.player) +
                "</td>" + VariantCell(variants, r) + "<td class=\"bad\">" +
                Escape(OutcomeName(r.result.outcome)) + "</td><td>" + N(r.result.seconds, 1) +
                "</td><td>" + Escape(r.note) + "</td><td><code>" +
                Escape(ReplayCommand(variants[r.variant], r, false)) + "</code></td></tr>";
    }
    if (count == 0) return "<p class=\"good\">Every race ended in a win or a loss.</p>";
    return "<p class=\"bad\">" + std::to_string(count) + " of " + std::to_string(races.size()) +
           " races ended neither in a win nor in a loss. Each is a fault to look into; the "
           "command replays it with a trace.</p><div class=\"scroll\"><table "
           "class=\"faults\"><thead><tr><th>seed</th><th>player</th>" +
           (variants.size() < 2 ? "" : "<th>variant</th>") +
           "<th>outcome</th><th>seconds</th><th>note</th><th>replay</th></tr></thead><tbody>" +
           rows + "</tbody></table></div>" +
           (count > MaxListedFaults
                ? "<p class=\"note\">The first " + std::to_string(MaxListedFaults) +
                      " are shown; " + std::to_string(count - MaxListedFaults) +
                      " more are in races.csv.</p>"
                : std::string());
}

// Gathers up to five rows of each of three kinds, so one race can appear under more than one. The
// lists hold pointers into races, which must therefore stay unchanged during the call.
std::string WorstRaces(const std::vector<ReportVariant>& variants,
                       const std::vector<PlayerModel>& players,
                       const std::vector<SweepRace>& races) {
    std::vector<const SweepRace*> longest, nearest;
    // Per seed and variant: the races of that level, and whether any player model came first.
    std::map<std::pair<int, size_t>, std::vector<const SweepRace*>> levels;
    for (const SweepRace& r : races) {
        if (!Ended(r.result.outcome)) continue;
        longest.push_back(&r);
        // Both positions must be present, because the sort of nearest dereferences them without a
        // check.
        if (r.result.outcome == Outcome::Lose && r.result.lostZ && r.result.finishZ)
            nearest.push_back(&r);
        levels[{r.seed, r.variant}].push_back(&r);
    }
    // Ties go to the earlier race, so the table is the same whatever order races came in.
    std::stable_sort(longest.begin(), longest.end(), [](const SweepRace* a, const SweepRace* b) {
        return a->result.seconds > b->result.seconds;
    });
    // The shortest remaining distance comes first: with the finish at 200, a loss at 190 (10 left)
    // stands before one at 150 (50 left).
    std::stable_sort(nearest.begin(), nearest.end(), [](const SweepRace* a, const SweepRace* b) {
        return *a->result.finishZ - *a->result.lostZ < *b->result.finishZ - *b->result.lostZ;
    });
    std::vector<std::pair<std::string, const SweepRace*>> rows;
    for (size_t i = 0; i < std::min(WorstOfEachKind, longest.size()); ++i)
        rows.push_back({"longest", longest[i]});
    for (size_t i = 0; i < std::min(WorstOfEachKind, nearest.size()); ++i)
        rows.push_back({"lost nearest the finish", nearest[i]});
    size_t neverFirst = 0, shown = 0;
    // The map is ordered by seed and then by variant, so the rows shown are those with the lowest
    // seeds, while neverFirst goes on counting all such levels for the note.
    for (const auto& [level, own] : levels) {
        if (own.size() < players.size()) continue;  // a level some model did not finish
        if (std::any_of(own.begin(), own.end(),
                        [](const SweepRace* r) { return r->result.place == 1; }))
            continue;
        ++neverFirst;
        // The level's race of the model that did best: the one a designer plays again.
        const SweepRace* best =
            *std::min_element(own.begin(), own.end(), [](const SweepRace* a, const SweepRace* b) {
                // A race without a place ranks as 99, and on a tie min_element keeps the earlier
                // one. own has at least one element, since a level enters the map only together
                // with a race.
                return a->result.place.value_or(99) < b->result.place.value_or(99);
            });
        if (shown++ < WorstOfEachKind) rows.push_back({"no model first", best});
    }
    // Each race that ended is in longest, so having no rows means that none did.
    if (rows.empty()) return "<p class=\"empty\">No race ended.</p>";
    std::string s =
        "<div class=\"scroll\"><table class=\"faults\"><thead><tr><th>why</th><th>seed</th>"
        "<th>player</th>" +
        std::string(variants.size() < 2 ? "" : "<th>variant</th>") +
        "<th>outcome</th><th>place</th><th>seconds</th><th>lost at z</th><th>play it in the "
        "window</th></tr></thead><tbody>";
    // why goes in unescaped because it comes from the literals above. A missing place or position
    // shows as a dash, and the distance left is added only when both positions are known.
    for (const auto& [why, r] : rows) {
        const RaceResult& x = r->result;
        s += "<tr><td>" + why + "</td><td>" + std::to_string(r->seed) + "</td><td>" +
             PlayerModelName(r->player) + "</td>" + VariantCell(variants, *r) + "<td>" +
             OutcomeName(x.outcome) + "</td><td>" + (x.place ? std::to_string(*x.place) : "-") +
             "</td><td>" + N(x.seconds, 1) + "</td><td>" + (x.lostZ ? N(*x.lostZ, 1) : "-") +
             (x.lostZ && x.finishZ ? " <small>(" + N(*x.finishZ - *x.lostZ, 1) + " short)</small>"
                                   : std::string()) +
             "</td><td><code>" + Escape(ReplayCommand(variants[r->variant], *r, true)) +
             "</code></td></tr>";
    }
    return "<p class=\"note\">" + std::to_string(neverFirst) + " level" +
           (neverFirst == 1 ? "" : "s") + " (seed" + (variants.size() < 2 ? "" : " and variant") +
           ") where no player model came first.</p>" + s + "</tbody></table></div>";
}

}  // namespace app
