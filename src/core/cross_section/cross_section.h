#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/inverse/inverse_chainage.h"
#include "core/stationing.h"
#include "core/text_table.h"

namespace ferolin {

// The road's cross-section (横断面/超高表): for each side, rows of a chainage and the segments from the
// centre line outwards, each a width and a slope. A table of texts, header
// "里程,侧,加宽,宽度1,横坡1,宽度2,横坡2,...": one side (左 or 右) at one chainage a row.

// A table's row that the cross-section cannot take; what() names the row ("横断面表第3行：...", rows
// counted from 1 without the header).
class CrossSectionError : public Error {
public:
    using Error::Error;
};

// The most segments a side holds (lane, shoulders, a median: a road has three or four).
inline constexpr int kMostCrossSegments = 8;
// The steepest crossfall a segment may have, percent either way.
inline constexpr double kSteepestCrossfall = 15;
// How far beyond the outer edge an offset still counts as at the edge, metres: coordinates come to the
// millimetre, so a stake set out exactly at the edge may invert up to half a millimetre beyond it.
inline constexpr double kEdgeTolerance = 0.001;

// One segment of a side: its width (metres, > 0) and its slope (percent; negative falls away from the
// centre line).
struct CrossSegment {
    double width = 0;
    double slopePercent = 0;
    friend bool operator==(const CrossSegment&, const CrossSegment&) = default;
};

// One side's template at one chainage: the widening is already added to the first segment's width.
struct SideTemplate {
    std::vector<CrossSegment> segments;
    double widening = 0;  // metres, included in segments[0].width
    // The width from the centre line to the outer edge, metres.
    [[nodiscard]] double width() const;
};

// The surface at one offset: its height above the centre line's design elevation (metres) and the
// slope of the segment that holds the offset (percent; at a breakpoint the inner segment's, at the
// centre line the first segment's).
struct CrossPoint {
    double rise = 0;
    double crossfallPercent = 0;
};

// The header row of a cross-section table with `segments` width/slope pairs (at least one).
[[nodiscard]] std::vector<std::string> CrossSectionHeaders(int segments = 3);

// The example table: a two-lane road (lane 3.75 m, hard shoulder 1.5 m, earth shoulder 0.75 m at -4 %)
// with a -2 % crown, superelevated to 4 % through the example alignment's curve (a right-hand curve:
// the left side rises to +4 %, the right side falls to -4 %) with linear run-off over its two spirals,
// and 0.4 m of widening on the inside (right) through the arc, run in over the spirals too.
[[nodiscard]] TextTable ExampleCrossSectionTable();

// The cross-section of a road, read once from a table. Copyable; every method is const and safe to call
// from several threads at once.
class CrossSection {
public:
    // No table: no side has a template.
    CrossSection() = default;

    // Reads the table's rows 1..; blank rows are skipped. The 里程 column is a station of `stations` (a
    // plain number of metres, or K12+345.678 and its break table's stations). Throws CrossSectionError
    // naming the row for a station that does not parse or names several places, a side other than 左/右,
    // a width or slope that is not a number, a width without its slope, a width <= 0, a negative widening,
    // a slope beyond ±kSteepestCrossfall %, more than kMostCrossSegments segments, chainages out of order
    // or repeated within a side, and consecutive rows of one side with different segment counts.
    explicit CrossSection(const TextTable& table, const Stationing& stations = Stationing());

    // Whether the side has at least one row.
    [[nodiscard]] bool has(Side side) const;
    [[nodiscard]] bool empty() const { return left_.empty() && right_.empty(); }

    // The side's template at a continuous chainage: between two rows every width, slope and widening
    // changes linearly with chainage (the run-off); before the first row and after the last that row
    // holds. Throws CrossSectionError when the side has no row.
    [[nodiscard]] SideTemplate templateAt(double chainage, Side side) const;

    // The surface at a signed offset (left negative, right positive, metres) at a chainage. None beyond
    // the side's outer edge (more than kEdgeTolerance): the surface is not continued past it. Throws
    // CrossSectionError when the side of the offset has no row (an offset of 0 needs neither side).
    [[nodiscard]] std::optional<CrossPoint> pointAt(double chainage, double signedOffset) const;

private:
    struct Row {
        int row = 0;  // in the table, from 1 without the header
        double chainage = 0;
        double widening = 0;
        std::vector<CrossSegment> segments;
    };
    [[nodiscard]] const std::vector<Row>& rowsOf(Side side) const { return side == Side::Left ? left_ : right_; }

    std::vector<Row> left_;
    std::vector<Row> right_;
};

// The rise of a template at a distance from the centre line (>= 0): none beyond its edge (more than
// kEdgeTolerance). Never throws.
[[nodiscard]] std::optional<CrossPoint> PointOnTemplate(const SideTemplate& side, double distance);

}  // namespace ferolin
