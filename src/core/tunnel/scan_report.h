#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/alignment/element_table.h"
#include "core/profile/profile.h"
#include "core/stationing.h"

namespace ferolin {

// One measured point of a scan as it was read: its name (may be empty), the input line it came from
// (for messages) and its coordinates.
struct ScanPointInput {
    std::string name;
    int line = 0;
    double x = 0;
    double y = 0;
    double z = 0;
};

// How the points are grouped into sections and judged.
struct ScanOptions {
    // By chainage: a section every `spacing` metres (at whole multiples of it), holding the points whose
    // chainage c lies in [section - width, section + width); width defaults to spacing / 2, so every
    // point falls into exactly one section. A wider window puts a point into each section it reaches.
    double spacing = 5;
    std::optional<double> width;
    // By name instead: the points whose names share the part before the last "-" (the whole name when
    // it has none) make one section, at the mean chainage of its points.
    bool byNamePrefix = false;
    // A point is past the tolerance when its over- or under-break exceeds it (metres).
    double tolerance = 0.05;
    // The areas need the points to cover the outline: consecutive points (in order along the outline)
    // at most this far apart along it, and the first and last point at most this far from its ends.
    double maxGap = 0.5;
    // The stations of the section labels and sheet names (the break table, when there is one).
    Stationing stationing;
};

// Where a point's chain ended.
enum class ScanPointStatus {
    Computed,        // over- or under-break known
    OutsideOutline,  // on the route, but no foot on the section outline ("点不在线路范围内")
};

// One point of a section: the over/under-break chain's figures, as the one-click window shows them.
struct ScanPoint {
    std::string name;
    int line = 0;
    double x = 0, y = 0, z = 0;  // as measured
    double chainage = 0;         // the route chainage of its foot
    double offset = 0;           // from the route's centre line, negative on the left
    double height = 0;           // section coordinate Xn: above the base point (design elevation)
    double across = 0;           // section coordinate Yn: across the section, negative on the left
    ScanPointStatus status = ScanPointStatus::Computed;
    // Computed points only:
    double distance = 0;  // to the design outline: positive outside (超挖), negative inside (欠挖)
    double along = 0;     // the chainage of its foot on the outline (its place around the outline)
    double footHeight = 0, footAcross = 0;  // that foot in section coordinates
    std::string breakText;                  // "超挖=0.123", "欠挖=0.045" or "点不在线路范围内"
};

// A value with the point it belongs to.
struct ScanExtreme {
    double value = 0;  // metres, positive
    std::string point;
};

// The plane of a section: the route's centre point at its chainage, the tangent azimuth (degrees) and
// the design elevation; none of them when the route or profile does not reach the chainage.
struct ScanPlane {
    std::optional<double> x, y, azimuth, elevation;
};

// One point of the design outline in section coordinates.
struct OutlinePoint {
    double height = 0;  // Xn
    double across = 0;  // Yn
};

struct ScanSection {
    std::string label;  // K label of the chainage (K12+345)
    double chainage = 0;
    std::string namePrefix;  // grouping by name only
    ScanPlane plane;
    // The section's points in order along the outline (computed points first), then the points off it.
    std::vector<ScanPoint> points;
    std::size_t count = 0;                      // all its points
    std::size_t computed = 0;                   // those with an over/under-break
    std::optional<ScanExtreme> maxOver;         // largest 超挖, none when no point lies outside
    std::optional<ScanExtreme> maxUnder;        // largest 欠挖 (as a positive value), none when no point inside
    std::optional<double> mean;                 // mean signed distance of the computed points
    std::optional<double> shareBeyond;          // share of computed points past the tolerance (0 to 1)
    std::optional<double> overArea, underArea;  // m²; both none when the points do not cover the outline
    std::string areaReason;                     // why the areas are empty
    // The design outline the section was judged against (shared by all sections of a run).
    std::shared_ptr<const std::vector<OutlinePoint>> outline;
};

// The share of a section's computed points past the tolerance as every report shows it (the workbook, the
// CSV summary, the PDF and the window): a percentage at two decimals, under the header kPercentBeyondHeader.
[[nodiscard]] double PercentBeyond(double shareBeyond);
inline constexpr const char* kPercentBeyondHeader = "超限比例(%)";

struct ScanReport {
    std::vector<ScanSection> sections;  // in order of chainage
    // One message per point that could not be computed or placed, with its line; then summaries.
    std::vector<std::string> messages;
    std::size_t pointsRead = 0;
    std::size_t outsideRoute = 0;     // no foot on the route: in no section
    std::size_t outsideSections = 0;  // between the windows of a narrow width: in no section
    double outlineLength = 0;
    ScanOptions options;  // as used: the width filled in
    bool cancelled = false;
};

// Progress: points done so far, of the total. Called on the calling thread only.
using ScanProgress = std::function<void(std::size_t done, std::size_t total)>;

// The largest number of sections a run makes (a tiny spacing over a long tunnel is refused).
inline constexpr std::size_t kMaxScanSections = 20000;

// Runs the one-click over/under-break chain (the fast method, the route and the outline compiled once)
// for every point on every processor, groups the points into sections and computes each section's
// figures. Options out of range throw Error. A point the chain fails for gets one message and is left
// out; the rest are computed. Stops early (cancelled set, no sections) when `cancel` becomes true.
[[nodiscard]] ScanReport ComputeScanReport(const std::vector<ScanPointInput>& points, const ElementList& route,
                                           const ElementList& outline, const Profile& profile,
                                           const ScanOptions& options, const ScanProgress& progress = nullptr,
                                           const std::atomic<bool>* cancel = nullptr);

// The over- and under-break areas (m²) of a section's points, or why there are none.
struct ScanAreas {
    std::optional<double> over, under;
    std::string reason;
};

// The areas between the contour of `points` (in order along the outline; points off it are skipped) and
// the outline running from chainage `outlineStart` to `outlineEnd`, when they cover it as `maxGap` (metres)
// asks (see ScanOptions::maxGap). Never throws.
[[nodiscard]] ScanAreas SectionAreas(const std::vector<ScanPoint>& points, double outlineStart, double outlineEnd,
                                     double maxGap);

// Volumes between two chainages by average end areas, over the sections whose chainage lies within them.
struct ScanVolume {
    std::optional<double> over, under;  // m³; none with the reason when a section in range has no area
    std::string reason;
};
[[nodiscard]] ScanVolume ScanVolumes(const std::vector<ScanSection>& sections, double from, double to);

}  // namespace ferolin
