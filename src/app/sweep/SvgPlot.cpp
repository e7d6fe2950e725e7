#include "app/sweep/SvgPlot.h"

#include <algorithm>
#include <cmath>

#include "app/runner/RaceResult.h"

namespace app::svg {

std::string Escape(const std::string& text) {
    std::string out;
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
    return whole > 0 ? N(100 * part / whole, 1) + "%" : "-";
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t i = static_cast<size_t>(std::floor(at));
    const size_t j = std::min(i + 1, values.size() - 1);
    return values[i] + (values[j] - values[i]) * (at - static_cast<double>(i));
}

// A round step near range / count: 1, 2, 2.5 or 5 times a power of ten.
double NiceStep(double range, int count) {
    if (range <= 0) return 1;
    const double raw = range / count;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * power * 1.0000001) return m * power;
    return 10 * power;
}

// At most MaxTicks of them.
std::vector<double> Ticks(double from, double to, double step) {
    std::vector<double> ticks;
    const double first = std::ceil(from / step);
    for (double k = first; ticks.size() < MaxTicks && k * step <= to + step * 1e-6; ++k)
        ticks.push_back(k * step);
    return ticks;
}

// The end of a range from x0 that has none: a step that a double at x0 can take.
double RangeEnd(double x0, double x1) {
    return x1 > x0 ? x1 : x0 + std::max(1.0, std::fabs(x0) * 1e-6);
}

std::string TickText(double v, double step) {
    int decimals = 0;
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
    return MarginL + (v - _x0) / (_x1 - _x0) * (_w - MarginL - MarginR);
}

double Plot::Y(double v) const {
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
    for (const auto& [v, text] : ticks) {
        s += "<line class=\"axis\" x1=\"" + N(X(v)) + "\" x2=\"" + N(X(v)) + "\" y1=\"" +
             N(PlotH - MarginB) + "\" y2=\"" + N(PlotH - MarginB + 5) + "\"/>";
        s += "<text class=\"tick\" x=\"" + N(X(v)) + "\" y=\"" + N(PlotH - MarginB + 18) +
             "\" text-anchor=\"middle\">" + Escape(text) + "</text>";
    }
    s += _body;
    s += "<line class=\"axis\" x1=\"" + N(MarginL) + "\" x2=\"" + N(_w - MarginR) + "\" y1=\"" +
         N(PlotH - MarginB) + "\" y2=\"" + N(PlotH - MarginB) + "\"/>";
    s += "<line class=\"axis\" x1=\"" + N(MarginL) + "\" x2=\"" + N(MarginL) + "\" y1=\"" +
         N(MarginT) + "\" y2=\"" + N(PlotH - MarginB) + "\"/>";
    s += "<text class=\"title\" x=\"" + N((MarginL + _w - MarginR) / 2) + "\" y=\"" + N(PlotH - 8) +
         "\" text-anchor=\"middle\">" + Escape(_xTitle) + "</text>";
    s += "<text class=\"title\" transform=\"translate(15 " + N((MarginT + PlotH - MarginB) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + Escape(_yTitle) + "</text>";
    return s + "</svg>";
}

std::string Rect(double x, double y, double w, double h, const std::string& fill,
                 const std::string& tip) {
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
    return std::string("<section class=\"card") + (wide ? " wide" : "") + "\"><h2>" +
           Escape(title) + "</h2><p class=\"note\">" + note + "</p>" + body + "</section>";
}

}  // namespace app::svg
