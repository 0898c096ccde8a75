#include "core/fast/compiled_alignment.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "core/errors.h"
#include "core/inverse/plane.h"
#include "core/large_blocks.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

bool onNormal(const NormalDistances& check) { return check.dL < kInverseTolerance || check.dR < kInverseTolerance; }

}  // namespace

CompiledAlignment::CompiledAlignment(ElementList elements) : elements_(std::move(elements)) {
    evaluators_.reserve(elements_.size());
    boxes_.reserve(elements_.size());
    AdviseLargeBlock(evaluators_.data(), evaluators_.capacity() * sizeof(ElementEvaluator));
    AdviseLargeBlock(boxes_.data(), boxes_.capacity() * sizeof(Box));
    ordered_ = true;
    lengthBefore_.reserve(elements_.size());
    isSpiral_.reserve(elements_.size());
    isArc_.reserve(elements_.size());
    isLine_.reserve(elements_.size());
    int lastWithLength = -1;
    for (std::size_t k = 0; k < elements_.size(); ++k) {
        const Element& e = elements_[k];
        lengthBefore_.push_back(lastWithLength);
        if (e.StartChainage != e.EndChainage) lastWithLength = static_cast<int>(k);
        evaluators_.emplace_back(e);
        const ElementEvaluator& ev = evaluators_.back();
        const ElementKind kind = KindOf(e);
        isSpiral_.push_back(kind == ElementKind::Spiral);
        isArc_.push_back(kind == ElementKind::Arc);
        isLine_.push_back(kind == ElementKind::Straight);
        // Every point of a panel lies within half its length of one of its ends.
        Box box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        if (!ev.failed() && ev.panelCount() > 0) {
            const auto include = [&box](const ElementPose& p) {
                box.minX = std::fmin(box.minX, p.X);
                box.minY = std::fmin(box.minY, p.Y);
                box.maxX = std::fmax(box.maxX, p.X);
                box.maxY = std::fmax(box.maxY, p.Y);
            };
            for (int i = 0; i < ev.panelCount(); ++i) {
                include(ev.boundary(i));
                include(ev.poseAt((i + 0.5) * ev.panelLength()));
            }
            include(ev.boundary(ev.panelCount()));
            const double grow = ev.deviation() + 1e-9 * (1 + std::fabs(box.maxX) + std::fabs(box.maxY));
            box = {box.minX - grow, box.minY - grow, box.maxX + grow, box.maxY + grow};
        } else {
            // Never skipped: a failed element must be reached to report its failure.
            box = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        }
        boxes_.push_back(box);
        if (!firstRefusal_) firstRefusal_ = refusalOf(k);
        if (k > 0 &&
            !(elements_[k - 1].StartChainage <= e.StartChainage && elements_[k - 1].EndChainage <= e.EndChainage)) {
            ordered_ = false;
        }
    }
    buildBoxLevels();
}

int CompiledAlignment::elementIndexAt(double chainage) const {
    if (!ordered_) {
        // The last element holding the chainage, as the windows choose it, except that a zero-length
        // element only counts where no element with a length holds the chainage.
        int result = 0;
        int zeroLength = 0;
        for (std::size_t k = 0; k < elements_.size(); ++k) {
            const Element& e = elements_[k];
            if (chainage >= e.StartChainage && chainage <= e.EndChainage) {
                (e.StartChainage == e.EndChainage ? zeroLength : result) = static_cast<int>(k) + 1;
            }
        }
        return result != 0 ? result : zeroLength;
    }
    // Starts and ends both ascending: the elements holding a chainage are the last ones of those starting
    // at or before it, so the last such element holds it or none does.
    const auto after = std::upper_bound(elements_.begin(), elements_.end(), chainage,
                                        [](double c, const Element& e) { return c < e.StartChainage; });
    if (after == elements_.begin()) return 0;
    const auto last = after - 1;
    if (!(chainage >= last->StartChainage && chainage <= last->EndChainage)) return 0;
    const auto k = static_cast<std::size_t>(last - elements_.begin());
    // A zero-length element gives way to an element with a length that also holds the chainage: only
    // the last of those before it can (it starts no later; ends ascend, so any earlier one ends sooner).
    if (last->StartChainage == last->EndChainage && lengthBefore_[k] >= 0 &&
        chainage <= elements_[static_cast<std::size_t>(lengthBefore_[k])].EndChainage) {
        return lengthBefore_[k] + 1;
    }
    return static_cast<int>(k) + 1;
}

StationPoint CompiledAlignment::pointOnElement(int index, double chainage) const {
    const std::size_t k = static_cast<std::size_t>(index) - 1;
    const Element& e = elements_.at(k);
    // A zero-length element is its start point, in its start direction.
    if (e.StartChainage == e.EndChainage) {
        return {e.StartX, e.StartY, chainage, ElementAzimuth(e.StartAzimuth, 1, 0, 0)};
    }
    const ElementEvaluator& ev = evaluators_.at(k);
    const double distance = chainage - elements_[k].StartChainage;
    const ElementPose pose = ev.poseAt(distance);
    return {pose.X, pose.Y, chainage, ev.azimuthAt(distance)};
}

std::optional<StationPoint> CompiledAlignment::pointAt(double chainage, Report& report) const {
    const int index = elementIndexAt(chainage);
    if (index == 0) {
        report.message("所求里程超出曲线起止里程范围");
        return std::nullopt;
    }
    return pointOnElement(index, chainage);
}

double CompiledAlignment::boxDistance(std::size_t k, double x, double y) const {
    return distanceToBox(boxes_[k], x, y);
}

namespace {
constexpr std::size_t kBoxFanOut = 16;
}  // namespace

void CompiledAlignment::buildBoxLevels() {
    const std::vector<Box>* below = &boxes_;
    while (below->size() > 1) {
        std::vector<Box> level;
        level.reserve((below->size() + kBoxFanOut - 1) / kBoxFanOut);
        for (std::size_t first = 0; first < below->size(); first += kBoxFanOut) {
            Box box = (*below)[first];
            for (std::size_t i = first + 1; i < std::min(first + kBoxFanOut, below->size()); ++i) {
                const Box& b = (*below)[i];
                box = {std::fmin(box.minX, b.minX), std::fmin(box.minY, b.minY), std::fmax(box.maxX, b.maxX),
                       std::fmax(box.maxY, b.maxY)};
            }
            level.push_back(box);
        }
        boxLevels_.push_back(std::move(level));
        below = &boxLevels_.back();
    }
}

double CompiledAlignment::distanceToBox(const Box& b, double x, double y) {
    const double dx = x < b.minX ? b.minX - x : (x > b.maxX ? x - b.maxX : 0);
    const double dy = y < b.minY ? b.minY - y : (y > b.maxY ? y - b.maxY : 0);
    return std::sqrt(dx * dx + dy * dy);
}

std::optional<CompiledAlignment::Candidate> CompiledAlignment::solveInBracket(std::size_t k, double lo, double hi,
                                                                              double x, double y) const {
    const ElementEvaluator& ev = evaluators_[k];
    // The component of (point - centre) along the tangent is positive before the foot and negative after
    // it; a safeguarded Newton step on it, falling back to bisection, inside the bracket [lo, hi].
    const auto along = [&](const ElementPose& p) { return (x - p.X) * p.TangentX + (y - p.Y) * p.TangentY; };
    const double aheadLo = along(ev.poseAt(lo));
    const double aheadHi = along(ev.poseAt(hi));
    double s = lo + (hi - lo) * (aheadLo / (aheadLo - aheadHi));
    if (!(s >= lo && s <= hi)) s = lo + (hi - lo) / 2;
    ElementPose pose{};
    for (int iteration = 0; iteration < 100; ++iteration) {
        pose = ev.poseAt(s);
        const double a = along(pose);
        if (a > 0) {
            lo = s;
        } else if (a < 0) {
            hi = s;
        } else {
            break;
        }
        // d(along)/ds = -1 + curvature * (point - centre) . (right normal)
        const double across = -(x - pose.X) * pose.TangentY + (y - pose.Y) * pose.TangentX;
        const double slope = -1 + ev.curvatureAt(s) * across;
        double next = slope < 0 ? s - a / slope : lo + (hi - lo) / 2;
        if (!(next > lo && next < hi)) next = lo + (hi - lo) / 2;
        const double step = std::fabs(next - s);
        s = next;
        if (step < 1e-11 * (1 + std::fabs(s)) || hi - lo < 1e-11 * (1 + std::fabs(s))) {
            pose = ev.poseAt(s);
            break;
        }
    }
    return Candidate{s, DistanceBetween(pose.X, pose.Y, x, y)};
}

std::optional<std::string> CompiledAlignment::refusalOf(std::size_t k) const {
    const Element& e = elements_[k];
    const double length = e.EndChainage - e.StartChainage;
    if (isSpiral_[k] && length > kLongestScannedSpiral) {
        return "第" + std::to_string(k + 1) + "行的缓和曲线长" + NumberToText(length) + "米，超过" +
               NumberToText(kLongestScannedSpiral) + "米，无法反算里程；请检查起终点桩号";
    }
    // The search evaluates every arc and spiral for every point; a straight only at its foot, which one of
    // no length never has.
    if (length > 0 && evaluators_[k].failed()) {
        try {
            evaluators_[k].requireUsable();
        } catch (const ArithmeticError& error) {
            return std::string(error.what());
        }
    }
    return std::nullopt;
}

ProjectionResult CompiledAlignment::project(int index, double x, double y, double searchRadius) const {
    const std::size_t k = static_cast<std::size_t>(index) - 1;
    (void)elements_.at(k);
    if (const auto refusal = refusalOf(k)) throw ArithmeticError(*refusal);
    return footOn(k, x, y, searchRadius);
}

ProjectionResult CompiledAlignment::footOn(std::size_t k, double x, double y, double searchRadius) const {
    const Element& e = elements_[k];
    const ElementEvaluator& ev = evaluators_[k];
    const double length = e.EndChainage - e.StartChainage;
    // An element ending before its start holds no chainage; one of no length holds no foot.
    if (!(length > 0) || ev.failed()) return {};
    if (boxDistance(k, x, y) > searchRadius) return {};
    std::optional<Candidate> best;
    // An arc of less than a full turn has at most one foot inside: where the line from its centre through
    // the point meets it.
    bool arcFootKnown = false;
    if (isArc_[k]) {
        // Every direction from the centre is a normal: a point at the centre is taken to project onto the
        // start, as the arc's walk has it.
        const bool left = e.TurnSide == "左";
        const double beta = (left ? e.StartAzimuth - 90 : e.StartAzimuth + 90) * kRadiansPerDegree;
        const double xc = e.StartX + e.StartRadius * std::cos(beta);
        const double yc = e.StartY + e.StartRadius * std::sin(beta);
        if (DistanceBetween(xc, yc, x, y) < kInverseTolerance) return {e.StartChainage, true};
        const double radius = std::fabs(e.StartRadius);
        constexpr double kFullTurn = 2 * std::numbers::pi;
        if (radius > 0 && length < kFullTurn * radius * (1 - 1e-9)) {
            arcFootKnown = true;
            // Seen from the centre, the arc leaves the start clockwise when it turns left (azimuths grow
            // clockwise from X towards Y) and anticlockwise when it turns right.
            const double startAngle = std::atan2(e.StartY - yc, e.StartX - xc);
            const double pointAngle = std::atan2(y - yc, x - xc);
            double turn = left ? startAngle - pointAngle : pointAngle - startAngle;
            turn = std::fmod(turn, kFullTurn);
            if (turn < 0) turn += kFullTurn;
            const double s = turn * radius;
            if (s > 0 && s < length) {
                const ElementPose foot = ev.poseAt(s);
                best = Candidate{s, DistanceBetween(foot.X, foot.Y, x, y)};
            }
        }
    }

    const auto along = [&](const ElementPose& p) { return (x - p.X) * p.TangentX + (y - p.Y) * p.TangentY; };
    const int panels = ev.panelCount();
    double aheadStart = along(ev.boundary(0));
    if (isLine_[k]) {
        // The foot on a straight is where the point lies ahead of the start.
        if (aheadStart > 0 && aheadStart < length) {
            const ElementPose foot = ev.poseAt(aheadStart);
            best = Candidate{aheadStart, DistanceBetween(foot.X, foot.Y, x, y)};
        }
    }
    const double maxCurvature = std::fmax(std::fabs(ev.curvatureAt(0)), std::fabs(ev.curvatureAt(length)));
    const double h = ev.panelLength();
    const auto consider = [&](double lo, double hi) {
        const std::optional<Candidate> c = solveInBracket(k, lo, hi, x, y);
        if (c && (!best || c->distance < best->distance)) best = c;
    };
    for (int p = 0; p < panels && !isLine_[k] && !arcFootKnown; ++p) {
        const double aheadEnd = along(ev.boundary(p + 1));
        const double lo = p * h;
        const double hi = p + 1 == panels ? length : lo + h;
        const double near = DistanceBetween(ev.boundary(p).X, ev.boundary(p).Y, x, y);
        if (near - h > searchRadius) {
            aheadStart = aheadEnd;
            continue;  // no point of this panel can be nearer than the search radius
        }
        // A foot (a nearest point) where the component along the tangent goes from ahead to behind. It
        // falls steadily along the panel while the point is nearer than the radius of curvature; beyond it
        // (far inside a bend) it may turn back within a panel, so the panel is searched in short steps.
        if ((near + h) * maxCurvature < 1) {
            if (aheadStart > 0 && aheadEnd <= 0 && !(p + 1 == panels && aheadEnd == 0)) consider(lo, hi);
        } else {
            const int steps = std::max(8, static_cast<int>(std::ceil((hi - lo) / 0.25)));
            double previous = aheadStart;
            double previousAt = lo;
            for (int i = 1; i <= steps; ++i) {
                const double at = i == steps ? hi : lo + (hi - lo) * i / steps;
                const double ahead = i == steps ? aheadEnd : along(ev.poseAt(at));
                if (previous > 0 && ahead <= 0 && !(at == length && ahead == 0)) consider(previousAt, at);
                previous = ahead;
                previousAt = at;
            }
        }
        aheadStart = aheadEnd;
    }

    // The ends: a point on the normal there (to within the tolerance) has its foot at the end.
    const ElementPose& start = ev.boundary(0);
    const ElementPose& end = ev.boundary(panels);
    const double startDistance = DistanceBetween(start.X, start.Y, x, y);
    const double endDistance = DistanceBetween(end.X, end.Y, x, y);
    const StationPoint startPoint{start.X, start.Y, e.StartChainage, ev.azimuthAt(0)};
    const StationPoint endPoint{end.X, end.Y, e.EndChainage, ev.azimuthAt(length)};
    const bool startOnNormal = onNormal(NormalCheck(startPoint, x, y));
    const bool endOnNormal = onNormal(NormalCheck(endPoint, x, y));
    if (isSpiral_[k]) {
        // The spiral's scan takes the nearest point of the element (the start on a tie) and then asks for
        // the normal there: an end nearer than every foot inside and off its normal leaves no foot.
        const bool startNearer = startDistance <= endDistance;
        const double endNearest = startNearer ? startDistance : endDistance;
        if (!best || endNearest < best->distance) {
            if (!(startNearer ? startOnNormal : endOnNormal)) return {};
            best = Candidate{startNearer ? 0 : length, endNearest};
        }
    } else {
        if (startOnNormal && (!best || startDistance <= best->distance)) best = Candidate{0, startDistance};
        if (endOnNormal && (!best || endDistance < best->distance)) best = Candidate{length, endDistance};
    }
    if (!best) return {};
    return {e.StartChainage + best->distanceAlong, true};
}

std::optional<FootCandidate> CompiledAlignment::endClamp(std::size_t k, double x, double y) const {
    const Element& e = elements_[k];
    const ElementEvaluator& ev = evaluators_[k];
    if (!(e.EndChainage > e.StartChainage) || ev.failed()) return std::nullopt;
    const double length = e.EndChainage - e.StartChainage;
    const ElementPose& start = ev.boundary(0);
    const ElementPose& end = ev.boundary(ev.panelCount());
    return EndClamp(e, static_cast<int>(k) + 1, {start.X, start.Y, e.StartChainage, ev.azimuthAt(0)},
                    {end.X, end.Y, e.EndChainage, ev.azimuthAt(length)}, x, y);
}

InverseResult CompiledAlignment::inverse(double x, double y) const {
    if (elements_.empty()) return {};
    if (firstRefusal_) throw ArithmeticError(*firstRefusal_);
    const Element& first = elements_.front();
    const std::size_t n = elements_.size();
    // Every foot and clamped end near enough to win; the winner is chosen among them at the end
    // (NearestFoot), so the order they are found in does not matter. The boxes are taken nearest first,
    // and once the nearest box left is farther than the nearest candidate, no element in it or in any box
    // after it can win. A clamped end lies in its element's box.
    thread_local std::vector<FootCandidate> feet;
    feet.assign(1, FootCandidate{first.StartChainage, DistanceBetween(first.StartX, first.StartY, x, y), 0, false});
    double bestDistance = feet.front().Distance;
    const auto add = [&](const FootCandidate& c) {
        feet.push_back(c);
        bestDistance = std::fmin(bestDistance, c.Distance);
    };
    const auto consider = [&](std::size_t k) {
        if (boxDistance(k, x, y) > bestDistance) return;
        if (const auto clamp = endClamp(k, x, y)) {
            if (k == 0 && clamp->Chainage == first.StartChainage) {
                feet.front().Clamped = true;  // the seed is the start of element 1
            } else if (clamp->Distance <= bestDistance) {
                add(*clamp);
            }
        }
        const ProjectionResult r = footOn(k, x, y, bestDistance);
        if (!r.Found) return;
        const int holder = elementIndexAt(r.Chainage);
        const StationPoint p = pointOnElement(holder == 0 ? static_cast<int>(k) + 1 : holder, r.Chainage);
        const double d = DistanceBetween(p.X, p.Y, x, y);
        if (d <= bestDistance) add({r.Chainage, d, static_cast<int>(k) + 1, false});
    };
    struct Entry {
        double distance;
        int level;  // -1: an element
        std::size_t index;
        bool operator>(const Entry& o) const { return distance > o.distance; }
    };
    thread_local std::vector<Entry> queue;
    queue.clear();
    const auto push = [&](int level, std::size_t index) {
        const double d = level < 0 ? boxDistance(index, x, y)
                                   : distanceToBox(boxLevels_[static_cast<std::size_t>(level)][index], x, y);
        if (d > bestDistance) return;
        queue.push_back({d, level, index});
        std::push_heap(queue.begin(), queue.end(), std::greater<>());
    };
    if (boxLevels_.empty()) {
        push(-1, 0);
    } else {
        push(static_cast<int>(boxLevels_.size()) - 1, 0);
    }
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), std::greater<>());
        const Entry e = queue.back();
        queue.pop_back();
        if (e.distance > bestDistance) break;
        if (e.level < 0) {
            consider(e.index);
            continue;
        }
        const std::size_t below = e.level == 0 ? n : boxLevels_[static_cast<std::size_t>(e.level) - 1].size();
        const std::size_t first = e.index * kBoxFanOut;
        for (std::size_t i = first; i < std::min(first + kBoxFanOut, below); ++i) push(e.level - 1, i);
    }

    const FootCandidate& best = NearestFoot(feet);
    InverseResult result;
    result.Chainage = best.Chainage;
    const int holder = elementIndexAt(best.Chainage);
    if (holder == 0) return result;
    const StationPoint p = pointOnElement(holder, best.Chainage);
    const NormalDistances check = NormalCheck(p, x, y);
    result.Found = onNormal(check);
    if (!result.Found && AtElementEnd(elements_, best)) return ClampedResult(p, x, y);
    result.Offset = check.D;
    result.Side = check.dL < check.dR ? Side::Left : Side::Right;
    result.CentreX = p.X;
    result.CentreY = p.Y;
    return result;
}

}  // namespace ferolin
