#pragma once

#include <cstddef>

#include <string>
#include <utility>
#include <vector>

#include "app/runner/RunOptions.h"

namespace app::svg {

// The sweep report's charts as inline SVG: sizes in the page's pixels.
constexpr double PlotW = 520;
constexpr double PlotH = 290;
constexpr double MarginL = 58, MarginR = 16, MarginT = 14, MarginB = 46;
constexpr size_t MaxTicks = 100;  // on an axis

std::string Escape(const std::string& text);     // for HTML text and attribute values
std::string N(double v, int decimals = 1);       // a number as the page shows it
std::string Percent(double part, double whole);  // "12.5%", or "-" of nothing

double Quantile(std::vector<double> values, double q);  // linear between neighbours; 0 of none
double NiceStep(double range, int count);               // a round step near range / count
std::vector<double> Ticks(double from, double to, double step);  // multiples of step within
double RangeEnd(double x0, double x1);        // x1, or a step above x0 for a range that has none
std::string TickText(double v, double step);  // as many decimals as the step needs

// One chart's drawing area, with data-to-pixel mapping, grid, axes and their titles.
class Plot {
public:
    Plot(double x0, double x1, double y0, double y1, std::string xTitle, std::string yTitle,
         double width = PlotW);
    double X(double v) const;  // the pixel column of a data value
    double Y(double v) const;  // the pixel row of a data value
    void Add(const std::string& svg) { _body += svg; }
    // xTicks: positions and labels; empty for round steps.
    std::string Svg(const std::string& label,
                    const std::vector<std::pair<double, std::string>>& xTicks = {}) const;

private:
    double _w;
    double _x0, _x1, _y0, _y1;
    std::string _xTitle, _yTitle;
    std::string _body;
};

std::string Rect(double x, double y, double w, double h, const std::string& fill,
                 const std::string& tip);
std::string Legend(const std::vector<std::pair<std::string, std::string>>& entries);
const char* PlayerColour(PlayerModel model);  // each player model's colour in every chart

// The stylesheet of a report page: header, cards, plots, tables.
extern const char* const PageStyle;

std::string Card(const std::string& title, const std::string& note, const std::string& body,
                 bool wide = false);

}  // namespace app::svg
