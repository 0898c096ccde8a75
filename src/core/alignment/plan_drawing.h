#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/stationing.h"

namespace ferolin {

// The plan of an alignment as drawing entities, north up: drawing x = Y (east), drawing y = X (north),
// the way design drawings show a line. Plain geometry only; io turns it into a drawing (io/plan_dxf.h).

// A point in drawing coordinates: x east, y north, metres.
struct PlanPoint {
    double x = 0;
    double y = 0;
};

// Colours are AutoCAD colour indices (1 to 255).
struct PlanLayer {
    std::string name;
    int colour = 7;
};

struct PlanLine {
    PlanPoint start;
    PlanPoint end;
    std::string layer;
};

// A true circular arc, counter-clockwise from startDegrees to endDegrees (measured from drawing +x);
// never more than 180 degrees (a longer arc is drawn in pieces).
struct PlanArc {
    PlanPoint centre;
    double radius = 0;
    double startDegrees = 0;
    double endDegrees = 0;
    std::string layer;
};

struct PlanPolyline {
    std::vector<PlanPoint> vertices;
    std::string layer;
};

// A one-line text; the position is where its left (or, when rightAligned, right) end meets its middle.
struct PlanText {
    std::string text;
    PlanPoint position;
    double height = 2.5;
    double rotationDegrees = 0;  // counter-clockwise from drawing +x
    bool rightAligned = false;
    std::string layer;
};

struct PlanDrawing {
    std::vector<PlanLayer> layers;
    std::vector<PlanLine> lines;
    std::vector<PlanArc> arcs;
    std::vector<PlanPolyline> polylines;
    std::vector<PlanText> texts;
    std::vector<std::string> notes;  // what could not be drawn (a measured point off the line, a gap)
};

// The layer names.
inline constexpr const char* kPlanStraightLayer = "直线";
inline constexpr const char* kPlanArcLayer = "圆曲线";
inline constexpr const char* kPlanSpiralLayer = "缓和曲线";
inline constexpr const char* kPlanTickLayer = "桩号刻度";
inline constexpr const char* kPlanLabelLayer = "桩号标注";
inline constexpr const char* kPlanMainPointLayer = "主点";
inline constexpr const char* kPlanStakeLayer = "边桩";
inline constexpr const char* kPlanMeasuredLayer = "实测点";

// A measured point to show against the line: its name and survey coordinates.
struct PlanMeasuredPoint {
    std::string name;
    double X = 0;  // northing, metres
    double Y = 0;  // easting, metres
};

struct PlanOptions {
    double tickInterval = 20;             // metres: a tick at every multiple of it
    double labelInterval = 100;           // metres: a K label at every multiple of it
    double chordTolerance = 0.001;        // metres: how far a spiral's chords may stray from it
    double textHeight = 2.5;              // drawing units; ticks reach as far to each side of the line
    std::optional<StakeSettings> stakes;  // side-stake lines at every tick, when given
    std::vector<PlanMeasuredPoint> measured;
    Stationing stationing;  // the stations the labels show (the break table, when there is one)
};

// What the options may hold: intervals from 0.01 m, a chord tolerance from 0.1 mm to 1 m, a text height
// from 0.01 to 1,000, and at most this many ticks, labels or stakes each; and, so that the marks stay in
// proportion to what they mark (a table of one element cannot make a drawing of millions of marks), at
// most kPlanStationsPerElement for each element, or kMinPlanStationsBound for a drawing of few elements.
inline constexpr double kMinPlanInterval = 0.01;
inline constexpr double kMinChordTolerance = 1e-4;
inline constexpr double kMaxChordTolerance = 1;
inline constexpr long long kMaxPlanStations = 2'000'000;
inline constexpr long long kPlanStationsPerElement = 1000;
inline constexpr long long kMinPlanStationsBound = 50'000;

// The main point names where the element kind changes, and at the middle of a curve group.
// ZH straight→spiral, HY spiral→arc, YH arc→spiral, HZ spiral→straight, ZY straight→arc, YZ arc→straight.
struct PlanMainPoint {
    std::string name;
    double chainage = 0;
};

// The main points of the elements in chainage order (elements without length are passed over). Never
// throws.
[[nodiscard]] std::vector<PlanMainPoint> PlanMainPoints(const ElementList& elements);

// The plan: straights as lines, arcs as true arcs, spirals as polylines whose chords stay within the
// tolerance, each on its own layer; ticks, station labels (through options.stationing: at the label
// interval without trailing zeros, elsewhere to the millimetre), main points, side stakes and measured
// points on theirs. Chainages in no element get no tick or label. Throws Error for no element or options
// beyond the limits above, ArithmeticError for an element the point computation refuses.
[[nodiscard]] PlanDrawing DrawPlan(const ElementList& elements, const PlanOptions& options);

// The number of chords DrawPlan gives a spiral (or a very flat arc) of `length` metres whose curvature
// reaches `maxCurvature` (1/m) at most: enough that no chord strays more than `tolerance` from it.
[[nodiscard]] long long ChordCount(double length, double maxCurvature, double tolerance);

}  // namespace ferolin
