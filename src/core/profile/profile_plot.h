#pragma once

#include <string>
#include <vector>

#include "core/stationing.h"
#include "core/text_table.h"

namespace ferolin {

// What a profile drawing shows, in chainage (m) and elevation (m): the design line with its vertical
// curves, the grade line through the PVIs, each PVI's figures and each grade's value and length. The
// painters (PDF, SVG, PNG, the window) only place it on paper.

struct PlotPoint {
    double chainage = 0;
    double elevation = 0;
};

struct PlotPvi {
    int row = 0;                     // the profile table's row
    PlotPoint pvi;                   // on the grade line
    double radius = 0;               // as typed, with its sign (0: no curve)
    double tangent = 0;              // T, metres
    double external = 0;             // E = T^2 / 2|R|, metres
    double curveStart = 0;           // BC chainage
    double curveEnd = 0;             // EC chainage
    std::string name;                // the row's note
    std::vector<std::string> lines;  // the label: chainage, elevation, R, T, E
};

struct PlotGrade {
    PlotPoint from;     // PVI (or the plot's start)
    PlotPoint to;       // next PVI (or the plot's end)
    double grade = 0;   // fraction, as the profile computes with it
    double length = 0;  // horizontal, metres
    std::string label;  // "+5.000‰ L=800"
};

struct ProfilePlotOptions {
    bool gradeInPercent = false;   // grades as % instead of ‰
    std::vector<double> stations;  // chainages whose design elevation is marked and written
    // The plotted stretch; when start >= end it is the PVIs' curves with a margin on each side.
    double start = 0;
    double end = 0;
    Stationing stationing;  // the stations the labels show (the break table, when there is one)
};

struct ProfilePlot {
    double start = 0;  // chainage range of the plot
    double end = 0;
    double lowest = 0;  // elevation range of everything drawn
    double highest = 0;
    std::vector<PlotPoint> designLine;  // vertices: grades as their ends, curves sampled finely
    std::vector<PlotGrade> grades;
    std::vector<PlotPvi> pvis;
    std::vector<PlotPoint> stations;  // the stations the profile reaches
    Stationing stationing;            // as given in the options

    // The label of a chainage on the drawing: its station to the millimetre without trailing zeros
    // (K3+050, K0+328.688, K-0+012.5 before the origin).
    [[nodiscard]] std::string stationLabel(double chainage) const {
        return stationing.label(chainage, 3, StationDecimals::UpTo);
    }
};

// Builds the drawing of a profile table. Throws ConversionError naming the row for a table whose PVI
// rows do not parse, and Error ("纵断面没有变坡点") for a table without a PVI row, for a PVI beyond the
// limits of PviLimitViolation ("第3行：变坡点高程…"), or for a stretch that is empty or not finite.
[[nodiscard]] ProfilePlot BuildProfilePlot(const TextTable& profileTable, const ProfilePlotOptions& options);

// The smallest of 1, 2, 5 times a power of ten that is at least `minimum` (> 0): tick spacings.
[[nodiscard]] double NiceStep(double minimum);

// The design line's elevation at `chainage`, interpolated between its vertices (for the painters'
// clipping at a sheet's edges). The plot's range must hold it.
[[nodiscard]] double DesignElevation(const ProfilePlot& plot, double chainage);

}  // namespace ferolin
