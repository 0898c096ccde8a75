#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/alignment/point_source.h"
#include "core/fast/element_evaluator.h"
#include "core/inverse/inverse_chainage.h"
#include "core/inverse/projection.h"
#include "core/report.h"

namespace ferolin {

// An alignment prepared once for many queries: exact points (ElementEvaluator) instead of the point
// integration, and feet solved on each element instead of scanned. It follows the element table's rules:
// a chainage belongs to the last element holding it, the nearest foot wins (NearestFoot: on a tie the
// seed, the start of element 1, or the lower element keeps it), a point is found when it lies within
// kInverseTolerance of the normal there, and a point just beyond an element's end is taken at that end
// (kEndClampTolerance), as the search does. Results differ from the point integration's by that
// integration's own error (a few micrometres) and from the scans' by less than a millimetre.
// Thread-safe for concurrent queries once built.
class CompiledAlignment final : public PointSource {
public:
    // Prepares every element. Never throws: an element the point integration refuses keeps its failure
    // and throws it when a query reaches it.
    explicit CompiledAlignment(ElementList elements);

    [[nodiscard]] const ElementList& elements() const { return elements_; }

    // The row (1-based) of the last element holding the chainage, 0 when none does. Unlike the windows'
    // lookup, a zero-length element (start = end chainage) is chosen only where no element with a
    // length holds the chainage, so it never fails a chainage its neighbour holds. Never throws.
    [[nodiscard]] int elementIndexAt(double chainage) const;

    // The point of element `index` (1-based) at a chainage (not checked to lie inside it); a
    // zero-length element gives its start point and start azimuth.
    // Throws ArithmeticError for an element the point integration refuses.
    [[nodiscard]] StationPoint pointOnElement(int index, double chainage) const;

    // The point at a chainage, as PointAtChainage gives it: outside every element it reports
    // "所求里程超出曲线起止里程范围" and gives no point. Throws ArithmeticError as pointOnElement does.
    [[nodiscard]] std::optional<StationPoint> PointAt(double chainage, Report& report) const override;

    // The foot of (x, y) on element `index` (1-based), if it is nearer than `searchRadius` metres: a foot
    // inside the element, or an end of it when the point lies on the normal there; on a spiral, an end
    // that is nearer than every foot inside and off its normal means no foot, as the spiral scan has it.
    // Throws ArithmeticError for an element the point integration refuses and for a spiral the inverse
    // search refuses to scan (longer than kLongestScannedSpiral).
    [[nodiscard]] ProjectionResult project(int index, double x, double y, double searchRadius) const;

    // The inverse chainage of (x, y): the same result as InverseChainage, from exact feet. An empty
    // alignment gives a result that is not found. Throws as project does.
    [[nodiscard]] InverseResult inverse(double x, double y) const;

private:
    struct Box {
        double minX, minY, maxX, maxY;
    };
    struct Candidate {
        double distanceAlong;  // metres from the element's start
        double distance;       // from the point, metres
    };

    [[nodiscard]] double boxDistance(std::size_t k, double x, double y) const;
    [[nodiscard]] static double distanceToBox(const Box& b, double x, double y);
    // Builds the levels of boxes over runs of consecutive elements.
    void buildBoxLevels();
    // What the search would throw on reaching element k for any point, if anything.
    [[nodiscard]] std::optional<std::string> refusalOf(std::size_t k) const;
    // The end of element k the point lies just beyond, if any (EndClamp).
    [[nodiscard]] std::optional<FootCandidate> endClamp(std::size_t k, double x, double y) const;
    [[nodiscard]] ProjectionResult footOn(std::size_t k, double x, double y, double searchRadius) const;
    [[nodiscard]] std::optional<Candidate> solveInBracket(std::size_t k, double lo, double hi, double x,
                                                          double y) const;

    ElementList elements_;
    std::vector<ElementEvaluator> evaluators_;
    std::vector<Box> boxes_;
    // Boxes over runs of kBoxFanOut consecutive elements (level 0), over runs of as many level-0 boxes
    // (level 1), and so on up to a single box. An alignment runs on from element to element, so these
    // boxes stay small and the inverse visits only the few near a point, however long the line.
    std::vector<std::vector<Box>> boxLevels_;
    std::vector<char> isSpiral_;
    std::vector<char> isArc_;
    std::vector<char> isLine_;
    std::vector<int> lengthBefore_;            // the last element before each that has a length, -1 for none
    std::optional<std::string> firstRefusal_;  // of the first element that refuses, in table order
    bool ordered_ = false;  // starts and ends never decrease: the element at a chainage by binary search
};

}  // namespace ferolin
