/*
 * Builds the pieces of an HTML report as strings: escaped text, numbers, chart axes, bars, legends
 * and cards, with the style sheet they are drawn under. A Plot gets its data ranges first; a
 * caller then maps values to pixels with X and Y, appends its own marks through Add, and calls Svg
 * last, which wraps them in grid, ticks, axes and titles. The tick helpers choose round steps and
 * label them with as many decimals as the step calls for. Nothing is written out here: the caller
 * joins the returned text into a page.
 */
#include "app/sweep/SvgPlot.h"

#include <algorithm>
#include <cmath>

#include "app/runner/RaceResult.h"

namespace app::svg {

std::string Escape(const std::string& text) {
    std::string out;
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    // UTF-8 text passes through whole, since no byte of a multibyte character equals one of these
    // ASCII characters.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string N(double v, int decimals) {
    return FixedText(v, decimals);
}

std::string Percent(double part, double whole) {
    // A whole of zero or less gives the dash, which also keeps the division away from zero.
    return whole > 0 ? N(100 * part / whole, 1) + "%" : "-";
}

double Quantile(std::vector<double> values, double q) {
    // Must come before size() - 1 below, which would wrap round to a huge number for an empty
    // list.
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // A fractional index into the sorted values. For 10, 20, 30, 40 and q 0.5 it is 1.5, so i is
    // 1, j is 2 and the result 20 + 10 * 0.5 = 25. q has to lie in 0..1, or i leaves the list.
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t i = static_cast<size_t>(std::floor(at));
    // At q = 1, i is already the last index; the clamp keeps j on it too.
    const size_t j = std::min(i + 1, values.size() - 1);
    return values[i] + (values[j] - values[i]) * (at - static_cast<double>(i));
}

// A round step near range / count: 1, 2, 2.5 or 5 times a power of ten.
double NiceStep(double range, int count) {
    // log10 below needs a positive argument.
    if (range <= 0) return 1;
    const double raw = range / count;
    // The power of ten at or just below raw. A range of 290 with count 5 gives raw 58 and power
    // 10; 10, 20, 25 and 50 are too small, so the step is 100.
    const double power = std::pow(10, std::floor(std::log10(raw)));
    // Tried in rising order, so the smallest step that reaches raw wins. The factor just over 1
    // stops a rounding error from pushing an exact fit to the next size.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * power * 1.0000001) return m * power;
    return 10 * power;
}

// At most MaxTicks of them.
std::vector<double> Ticks(double from, double to, double step) {
    std::vector<double> ticks;
    // Counts in whole multiples of step, so rounding errors do not add up along the axis. From 3
    // to 11 by 2.5, k starts at 2 and the ticks are 5, 7.5 and 10. The small allowance in the loop
    // keeps a tick that falls on the end itself.
    const double first = std::ceil(from / step);
    for (double k = first; ticks.size() < MaxTicks && k * step <= to + step * 1e-6; ++k)
        ticks.push_back(k * step);
    return ticks;
}

// The end of a range from x0 that has none: a step that a double at x0 can take.
double RangeEnd(double x0, double x1) {
    // X and Y divide by the length of the range, so it must not be zero. 5..5 becomes 5..6; for a
    // large x0 the step grows with it, because adding 1 to a huge double can leave it unchanged.
    return x1 > x0 ? x1 : x0 + std::max(1.0, std::fabs(x0) * 1e-6);
}

std::string TickText(double v, double step) {
    int decimals = 0;
    // Stops at the first power of ten that makes step whole, or at four decimals. A step of 0.25
    // goes through 0.25 and 2.5 to 25, so its labels get two.
    while (decimals < 4 && std::fabs(step * std::pow(10, decimals) -
                                     std::round(step * std::pow(10, decimals))) > 1e-6)
        ++decimals;
    return N(v, decimals);
}

Plot::Plot(double x0, double x1, double y0, double y1, std::string xTitle, std::string yTitle,
           double width)
    : _w(width),
      _x0(x0),
      _x1(RangeEnd(x0, x1)),
      _y0(y0),
      _y1(RangeEnd(y0, y1)),
      _xTitle(std::move(xTitle)),
      _yTitle(std::move(yTitle)) {}

double Plot::X(double v) const {
    // Does not clamp: a value outside the range lands outside the axes. At the default width the
    // range covers 58 to 504.
    return MarginL + (v - _x0) / (_x1 - _x0) * (_w - MarginL - MarginR);
}

double Plot::Y(double v) const {
    // SVG rows grow downwards, hence the subtraction: _y0 lands on row 244 and _y1 on row 14.
    return PlotH - MarginB - (v - _y0) / (_y1 - _y0) * (PlotH - MarginT - MarginB);
}

std::string Plot::Svg(const std::string& label,
                      const std::vector<std::pair<double, std::string>>& xTicks) const {
    std::string s = "<svg class=\"plot\" viewBox=\"0 0 " + N(_w, 0) + " " + N(PlotH, 0) +
                    "\" role=\"img\" aria-label=\"" + Escape(label) + "\">";
    const double yStep = NiceStep(_y1 - _y0, 5);
    for (const double v : Ticks(_y0, _y1, yStep)) {
        s += "<line class=\"grid\" x1=\"" + N(MarginL) + "\" x2=\"" + N(_w - MarginR) + "\" y1=\"" +
             N(Y(v)) + "\" y2=\"" + N(Y(v)) + "\"/>";
        s += "<text class=\"tick\" x=\"" + N(MarginL - 6) + "\" y=\"" + N(Y(v) + 4) +
             "\" text-anchor=\"end\">" + TickText(v, yStep) + "</text>";
    }
    std::vector<std::pair<double, std::string>> ticks = xTicks;
    if (ticks.empty()) {
        const double xStep = NiceStep(_x1 - _x0, 6);
        for (const double v : Ticks(_x0, _x1, xStep)) ticks.push_back({v, TickText(v, xStep)});
    }
    // Positions given by the caller are drawn as they come, without a check against the range.
    for (const auto& [v, text] : ticks) {
        s += "<line class=\"axis\" x1=\"" + N(X(v)) + "\" x2=\"" + N(X(v)) + "\" y1=\"" +
             N(PlotH - MarginB) + "\" y2=\"" + N(PlotH - MarginB + 5) + "\"/>";
        s += "<text class=\"tick\" x=\"" + N(X(v)) + "\" y=\"" + N(PlotH - MarginB + 18) +
             "\" text-anchor=\"middle\">" + Escape(text) + "</text>";
    }
    // SVG paints in document order, so the marks cover the grid and the axis lines below cover the
    // marks. The body goes in as markup; text in it must have been escaped by whoever added it.
    s += _body;
    s += "<line class=\"axis\" x1=\"" + N(MarginL) + "\" x2=\"" + N(_w - MarginR) + "\" y1=\"" +
         N(PlotH - MarginB) + "\" y2=\"" + N(PlotH - MarginB) + "\"/>";
    s += "<line class=\"axis\" x1=\"" + N(MarginL) + "\" x2=\"" + N(MarginL) + "\" y1=\"" +
         N(MarginT) + "\" y2=\"" + N(PlotH - MarginB) + "\"/>";
    s += "<text class=\"title\" x=\"" + N((MarginL + _w - MarginR) / 2) + "\" y=\"" + N(PlotH - 8) +
         "\" text-anchor=\"middle\">" + Escape(_xTitle) + "</text>";
    // Moved into place first, then turned, so the title is centred on the plot's height and reads
    // upwards.
    s += "<text class=\"title\" transform=\"translate(15 " + N((MarginT + PlotH - MarginB) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + Escape(_yTitle) + "</text>";
    return s + "</svg>";
}

std::string Rect(double x, double y, double w, double h, const std::string& fill,
                 const std::string& tip) {
    // A negative width or height is invalid in SVG, so it is drawn as 0. The title element is what
    // browsers show as a tooltip; fill is not escaped.
    return "<rect x=\"" + N(x, 2) + "\" y=\"" + N(y, 2) + "\" width=\"" + N(std::max(w, 0.0), 2) +
           "\" height=\"" + N(std::max(h, 0.0), 2) + "\" fill=\"" + fill + "\"><title>" +
           Escape(tip) + "</title></rect>";
}

std::string Legend(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s = "<div class=\"legend\">";
    for (const auto& [name, colour] : entries)
        s += "<span><i style=\"background:" + colour + "\"></i>" + Escape(name) + "</span>";
    return s + "</div>";
}

std::string Card(const std::string& title, const std::string& note, const std::string& body,
                 bool wide) {
    // Only the title is escaped: note and body are taken as finished HTML, so a caller can put
    // tags in them.
    return std::string("<section class=\"card") + (wide ? " wide" : "") + "\"><h2>" +
           Escape(title) + "</h2><p class=\"note\">" + note + "</p>" + body + "</section>";
}

const char* PlayerColour(PlayerModel model) {
    switch (model) {
        case PlayerModel::Autoplay:
            return "#2f6fde";
        case PlayerModel::Idle:
            return "#8a8f98";
        case PlayerModel::Careless:
            return "#ec8a2f";
    }
    // Reached just by a value outside the enumerators above. With no default case, a compiler can
    // warn when a new model has no colour.
    return "#000";
}

// The sweep report's look, shared by the reports made in its style.
const char* const PageStyle = R"(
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
.faults td{text-align:left}
.bad{color:#b3261e;font-weight:600}
.good{color:#2e7d32;font-weight:600}
.empty{color:var(--soft)}
footer{color:var(--soft);font-size:13px;margin-top:22px}
)";

}  // namespace app::svg
