/*
 * Turns measured tunnel points into a scan report. Each point runs through the over/under-break
 * chain on compiled route and outline element lists, in parallel chunks. The results are grouped
 * into sections, either by name prefix or by chainage windows of the chosen spacing and width.
 * Each section then gets statistics, over and under areas, a plane position and the sampled
 * outline. ScanVolumes integrates the section areas along chainage. Points that fail, lie outside
 * the route or lie outside every section are counted and reported through the messages instead of
 * being dropped silently.
 */
#include "core/tunnel/scan_report.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <thread>

#include "core/alignment/batch.h"
#include "core/errors.h"
#include "core/fast/compiled_inverse.h"
#include "core/inverse/inverse_texts.h"
#include "core/numbers.h"
#include "core/report.h"
#include "core/tunnel/over_under_break.h"
#include "core/worker_pool.h"

namespace ferolin {
namespace {

// Keeps the messages the chain would show, so a point's run can be judged after it returns.
class CollectingReport final : public Report {
public:
    void message(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// Names a point by its input line and, when it has one, its name, for the messages.
std::string place(const ScanPointInput& p) {
    std::string where = "第" + std::to_string(p.line) + "行";
    if (!p.name.empty()) where += "（" + p.name + "）";
    return where;
}

// The number after the "=" of a result text ("超挖=0.123", "左边距=7").
double afterEquals(const std::string& text) {
    const auto equals = text.find('=');
    // A text without '=' is read whole.
    return TextToNumber(equals == std::string::npos ? text : std::string_view(text).substr(equals + 1));
}

// What the chain gave for one point: the point (filled in), a failure (its message), or no foot on the route.
enum class Outcome : unsigned char { Point, Failed, OutsideRoute };

// The chain runs on the point's numbers turned into texts and read back, as the windows would. Any
// Error becomes a failure message that names the point.
Outcome runChain(const ScanPointInput& in, const ElementList& route, const ElementList& outline, const Profile& profile,
                 const InverseMethod& method, ScanPoint& p, std::string& message) {
    const std::string outside(kPointOutsideAlignment);
    try {
        CollectingReport report;
        const OverUnderBreakRun run = OverUnderBreak(NumberToText(in.x), NumberToText(in.y), NumberToText(in.z), route,
                                                     outline, profile, report, method);
        // Any outcome other than Completed gives the same conversion failure, whichever step
        // stopped.
        if (run.Outcome != OverUnderBreakOutcome::Completed) {
            message = place(in) + "：数据输入错误（无法换算到断面坐标）";
            return Outcome::Failed;
        }
        // A completed run that still left a message fails the point with a fixed message.
        if (!report.messages.empty()) {
            message = place(in) + "：竖曲线要素表数据错误，无法计算基准点高程";
            return Outcome::Failed;
        }
        // The chain writes "点不在线路范围内" into all three results when either run finds no foot; only a
        // point with section coordinates had one on the route.
        if (!run.Section) return Outcome::OutsideRoute;
        p.name = in.name;
        p.line = in.line;
        p.x = in.x;
        p.y = in.y;
        p.z = in.z;
        p.height = TextToNumber(run.Section->Xn);
        p.across = TextToNumber(run.Section->Yn);
        p.breakText = run.Break;
        if (run.Break == outside) {
            // Its place on the route, which the chain's results no longer show, as the route run gave it.
            CollectingReport quiet;
            const InverseResult foot =
                method.Inverse(route, TextToNumber(NumberToText(in.x)), TextToNumber(NumberToText(in.y)), quiet);
            // Round3 gives the three-decimal values the chain's texts would carry.
            p.chainage = Round3(foot.Chainage);
            // A left foot gives a negative offset: a left foot 2.5 m off reads -2.5. Such a point
            // gets no distance and no foot on the outline.
            p.offset = Round3(foot.Offset) * (foot.Side == Side::Left ? -1 : 1);
            p.status = ScanPointStatus::OutsideOutline;
        } else {
            p.chainage = TextToNumber(run.Chainage);
            p.offset = afterEquals(run.Position) * (run.RouteSide == Side::Left ? -1 : 1);
            // The inverse window's last run was the section run, so its results are the foot on
            // the outline: the position along it and its section coordinates.
            const InverseTexts& foot = run.Inverse->Results;
            // Distances are signed by the outline side: left (under-break) is negative and right
            // is positive, so an under-break of 0.1 reads -0.1.
            p.distance = afterEquals(run.Break) * (run.OutlineSide == Side::Left ? -1 : 1);
            p.along = TextToNumber(foot.Chainage);
            p.footHeight = TextToNumber(foot.CentreX);
            p.footAcross = TextToNumber(foot.CentreY);
        }
        return Outcome::Point;
    } catch (const Error& e) {
        message = place(in) + "：" + e.what();
        return Outcome::Failed;
    }
}

// Calls work(i) for i in [0, count) on every processor, a chunk at a time; progress and the cancel flag
// are looked at on the calling thread (worker 0) between its chunks. The first exception is rethrown.
template <typename Work>
bool parallelChunks(std::size_t count, Work&& work, const ScanProgress& progress, const std::atomic<bool>* cancel) {
    // With 256 points per chunk, 1000 points make 4 chunks and at most 4 workers. No points still
    // gives one worker.
    constexpr std::size_t kChunk = 256;
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    const auto cancelled = [&] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    const int workers =
        static_cast<int>(std::clamp<std::size_t>(chunks, 1, static_cast<std::size_t>(ProcessorCount())));
    ParallelFor(chunks, workers, [&](std::size_t chunk, int worker) {
        // Once stop is set, later chunks return at once. Chunks already running still finish, and
        // the caller discards the whole run.
        if (stop.load(std::memory_order_relaxed)) return;
        const std::size_t begin = chunk * kChunk;
        const std::size_t end = std::min(count, begin + kChunk);
        for (std::size_t i = begin; i < end; ++i) work(i);
        done += end - begin;
        // Any worker may see the cancel flag and stop the rest.
        if (cancelled()) stop = true;
        // done counts points finished by every worker, so the reported value can jump by more than
        // one chunk.
        if (worker == 0 && progress) progress(done.load(), count);
    });
    // Returns false whenever the flag is set at the end, even if every chunk ran, and then the
    // final full-progress call is skipped.
    if (progress && !cancelled()) progress(count, count);
    return !cancelled();
}

// Gives everything before the last '-': "A-1-2" gives "A-1". A name without '-' is its own prefix.
std::string namePrefix(const std::string& name) {
    const auto dash = name.rfind('-');
    return dash == std::string::npos ? name : name.substr(0, dash);
}

// The outline in section coordinates, a point at least every 0.05 m and at every element's ends.
std::shared_ptr<const std::vector<OutlinePoint>> sampleOutline(const CompiledAlignment& outline) {
    auto points = std::make_shared<std::vector<OutlinePoint>>();
    const ElementList& elements = outline.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const double start = elements[i].StartChainage;
        const double end = elements[i].EndChainage;
        const double length = end - start;
        // Elements with a non-finite or negative length add no points.
        if (!std::isfinite(length) || length < 0) continue;
        // Uses steps of at most 0.05 m, with the count held between 1 and 100000. A 1.23 m element
        // gives ceil(24.6) = 25 steps of 0.0492 m.
        const auto steps = static_cast<std::size_t>(std::clamp(std::ceil(length / 0.05), 1.0, 100000.0));
        // Skips the start of every element but the first.
        for (std::size_t k = (i == 0 ? 0 : 1); k <= steps; ++k) {
            try {
                const StationPoint p =
                    outline.pointOnElement(static_cast<int>(i + 1), start + length * static_cast<double>(k) / steps);
                points->push_back({p.X, p.Y});
            } catch (const Error&) {
                // A failing point ends that element's samples; the next element still adds its
                // own.
                break;
            }
        }
    }
    return points;
}

void computeStatistics(ScanSection& s, double tolerance) {
    // Computed points come first, ordered by position along the outline, and the others keep their
    // order after them. SectionAreas depends on this order for its gap checks and pieces.
    std::stable_sort(s.points.begin(), s.points.end(), [](const ScanPoint& a, const ScanPoint& b) {
        const bool ca = a.status == ScanPointStatus::Computed;
        const bool cb = b.status == ScanPointStatus::Computed;
        if (ca != cb) return ca;
        return ca && a.along < b.along;
    });
    // count takes every point, while computed takes only those with a distance.
    s.count = s.points.size();
    double sum = 0;
    std::size_t beyond = 0;
    for (const ScanPoint& p : s.points) {
        if (p.status != ScanPointStatus::Computed) continue;
        ++s.computed;
        sum += p.distance;
        // The tolerance applies to both signs: with 0.1, distances 0.15 and -0.12 are both beyond.
        if (std::abs(p.distance) > tolerance) ++beyond;
        // The largest over-break is the largest positive distance, and the largest under-break is
        // the most negative distance stored as a positive value. Ties keep the earlier point in
        // outline order.
        if (p.distance > 0 && (!s.maxOver || p.distance > s.maxOver->value))
            s.maxOver = ScanExtreme{p.distance, p.name};
        if (p.distance < 0 && (!s.maxUnder || -p.distance > s.maxUnder->value)) {
            s.maxUnder = ScanExtreme{-p.distance, p.name};
        }
    }
    // With no computed point, mean and shareBeyond keep their defaults.
    if (s.computed > 0) {
        s.mean = sum / static_cast<double>(s.computed);
        s.shareBeyond = static_cast<double>(beyond) / static_cast<double>(s.computed);
    }
}

// The signed area of a polygon (shoelace), in section coordinates.
double shoelace(std::initializer_list<OutlinePoint> corners) {
    // The corners must not be empty. The last corner starts the first edge, so the polygon closes.
    // The sign follows the corner order, which is why callers add the absolute value.
    double twice = 0;
    const OutlinePoint* previous = &*(corners.end() - 1);
    for (const OutlinePoint& c : corners) {
        twice += previous->across * c.height - c.across * previous->height;
        previous = &c;
    }
    return twice / 2;
}

}  // namespace

// Computes the over-break and under-break areas of one section from its computed points, taken in
// their given order. When the points cannot enclose the outline it gives a reason and no areas.
ScanAreas SectionAreas(const std::vector<ScanPoint>& sectionPoints, double outlineStart, double outlineEnd,
                       double maxGap) {
    ScanAreas s;
    std::vector<const ScanPoint*> points;
    for (const ScanPoint& p : sectionPoints) {
        if (p.status == ScanPointStatus::Computed) points.push_back(&p);
    }
    // Fewer than three computed points give only a reason.
    if (points.size() < 3) {
        s.reason = points.empty() ? "断面没有算出超欠挖的点"
                                  : "断面只有" + std::to_string(points.size()) + "个点，不足以围出轮廓";
        return s;
    }
    const auto metres = [](double v) { return NumberToText(Round3(v)); };
    // The gap checks stop at the first gap wider than maxGap, tested in this order: from the
    // outline start to the first point, from the last point to the outline end, then between
    // neighbours.
    if (points.front()->along - outlineStart > maxGap) {
        s.reason =
            "第一个点距轮廓起点" + metres(points.front()->along - outlineStart) + "米，超过" + metres(maxGap) + "米";
        return s;
    }
    if (outlineEnd - points.back()->along > maxGap) {
        s.reason =
            "最后一个点距轮廓终点" + metres(outlineEnd - points.back()->along) + "米，超过" + metres(maxGap) + "米";
        return s;
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double gap = points[i]->along - points[i - 1]->along;
        if (gap > maxGap) {
            s.reason = "轮廓位置" + metres(points[i - 1]->along) + "至" + metres(points[i]->along) +
                       "米之间没有点（相隔" + metres(gap) + "米，超过" + metres(maxGap) + "米）";
            return s;
        }
    }
    double over = 0;
    double under = 0;
    // A piece with a positive distance goes to over; any other goes to under, so a zero distance
    // counts as under.
    const auto add = [&](double distance, double area) { (distance > 0 ? over : under) += std::abs(area); };
    // The ends of the outline beyond the first and last point: the nearest point's distance held.
    add(points.front()->distance, points.front()->distance * (points.front()->along - outlineStart));
    add(points.back()->distance, points.back()->distance * (outlineEnd - points.back()->along));
    for (std::size_t i = 1; i < points.size(); ++i) {
        const ScanPoint& a = *points[i - 1];
        const ScanPoint& b = *points[i];
        const OutlinePoint fa{a.footHeight, a.footAcross}, fb{b.footHeight, b.footAcross};
        const OutlinePoint pa{a.height, a.across}, pb{b.height, b.across};
        // When both distances have the same sign (zero counting with positive), the piece is the
        // quadrilateral between the two feet and the two measured points. A zero first distance
        // takes the sign of the second.
        if ((a.distance >= 0) == (b.distance >= 0)) {
            add(a.distance != 0 ? a.distance : b.distance, shoelace({fa, fb, pb, pa}));
            continue;
        }
        // The contour crosses the outline between them: split where the distance is zero.
        const double t = a.distance / (a.distance - b.distance);
        const OutlinePoint c{fa.height + t * (fb.height - fa.height), fa.across + t * (fb.across - fa.across)};
        // Two triangles, each with one measured point, meet at the crossing point c on the
        // outline.
        add(a.distance, shoelace({fa, c, pa}));
        add(b.distance, shoelace({c, fb, pb}));
    }
    s.over = over;
    s.under = under;
    return s;
}

// Integrates over and under areas between consecutive sections in range by the trapezoid rule:
// areas of 2 and 4 m² 10 m apart give 30 m³. Sections are taken in the given order.
ScanVolume ScanVolumes(const std::vector<ScanSection>& sections, double from, double to) {
    ScanVolume v;
    // A reversed range is swapped, and both ends are included.
    if (from > to) std::swap(from, to);
    std::vector<const ScanSection*> inRange;
    for (const ScanSection& s : sections) {
        if (s.chainage >= from && s.chainage <= to) inRange.push_back(&s);
    }
    if (inRange.size() < 2) {
        v.reason = "范围内不足两个断面";
        return v;
    }
    double over = 0;
    double under = 0;
    for (std::size_t i = 0; i < inRange.size(); ++i) {
        // Any section in range without an area stops the sum, and the reason names that section
        // and its own area reason.
        if (!inRange[i]->overArea) {
            v.reason = inRange[i]->label + "没有面积（" + inRange[i]->areaReason + "）";
            return v;
        }
        if (i == 0) continue;
        const double length = inRange[i]->chainage - inRange[i - 1]->chainage;
        over += (*inRange[i - 1]->overArea + *inRange[i]->overArea) / 2 * length;
        under += (*inRange[i - 1]->underArea + *inRange[i]->underArea) / 2 * length;
    }
    v.over = over;
    v.under = under;
    return v;
}

ScanReport ComputeScanReport(const std::vector<ScanPointInput>& inputs, const ElementList& route,
                             const ElementList& outline, const Profile& profile, const ScanOptions& options,
                             const ScanProgress& progress, const std::atomic<bool>* cancel) {
    // Spacing and width are checked only for chainage sections; grouping by name prefix ignores
    // them.
    if (!options.byNamePrefix && !(std::isfinite(options.spacing) && options.spacing > 0)) {
        throw Error("断面间距应大于0");
    }
    // The width defaults to half the spacing. With spacing 10, a section covers chainages from 5
    // below its station up to 5 above it, so neighbouring windows touch without overlap.
    const double width = options.width.value_or(options.spacing / 2);
    if (!options.byNamePrefix && !(std::isfinite(width) && width > 0 && width <= options.spacing * 10)) {
        throw Error("断面宽度应大于0且不超过断面间距的10倍");
    }
    if (!(std::isfinite(options.tolerance) && options.tolerance >= 0)) throw Error("超限值应不小于0");
    if (!(std::isfinite(options.maxGap) && options.maxGap > 0)) throw Error("点的最大间隔应大于0");
    if (route.empty()) throw Error("线路平曲线表没有线元");
    if (outline.empty()) throw Error("断面平曲线表没有线元");

    ScanReport report;
    report.pointsRead = inputs.size();
    report.options = options;
    report.options.width = width;
    // Both element lists are compiled once. Every point's chain, the outline sampling and the
    // plane positions use the lists and alignments held by the compiled objects.
    const CompiledInverse method;
    const std::shared_ptr<const CompiledAlignment> compiledRoute = method.Compiled(route);
    const std::shared_ptr<const CompiledAlignment> compiledOutline = method.Compiled(outline);
    const ElementList& routeList = compiledRoute->elements();
    const ElementList& outlineList = compiledOutline->elements();
    // The route and outline are non-empty here, as checked above, so front() and back() exist.
    const double outlineStart = outlineList.front().StartChainage;
    const double outlineEnd = outlineList.back().EndChainage;
    report.outlineLength = outlineEnd - outlineStart;

    // Every point is computed in place; those that give none are dropped afterwards, so the points are
    // held once.
    std::vector<ScanPoint> points(inputs.size());
    // Each index is written by one worker only, so the vectors need no lock.
    std::vector<Outcome> outcomes(inputs.size());
    std::vector<std::string> failures(inputs.size());
    const bool finished = parallelChunks(
        inputs.size(),
        [&](std::size_t i) {
            outcomes[i] = runChain(inputs[i], routeList, outlineList, profile, method, points[i], failures[i]);
        },
        progress, cancel);
    // A cancelled run returns with no sections and no messages.
    if (!finished) {
        report.cancelled = true;
        return report;
    }

    std::string firstOutside;
    std::size_t kept = 0;
    // Compacts the kept points to the front in input order, collects the failure messages, and
    // remembers the first point outside the route for the summary message.
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i] == Outcome::Failed) report.messages.push_back(std::move(failures[i]));
        if (outcomes[i] == Outcome::OutsideRoute && report.outsideRoute++ == 0) firstOutside = place(inputs[i]);
        if (outcomes[i] != Outcome::Point) continue;
        if (kept != i) points[kept] = std::move(points[i]);
        ++kept;
    }
    points.resize(kept);
    // Swapping with empty vectors frees their memory before the sections are built.
    std::vector<Outcome>().swap(outcomes);
    std::vector<std::string>().swap(failures);

    const auto outlineShape = sampleOutline(*compiledOutline);
    std::vector<ScanSection> sections;
    if (options.byNamePrefix) {
        // Sections are created in the order their prefixes are first seen, then sorted by the mean
        // chainage of their points.
        std::map<std::string, std::size_t> byPrefix;
        for (ScanPoint& p : points) {
            const std::string prefix = namePrefix(p.name);
            auto [it, added] = byPrefix.try_emplace(prefix, sections.size());
            if (added) {
                if (sections.size() >= kMaxScanSections) {
                    throw Error("断面数超过" + std::to_string(kMaxScanSections) + "个（点名前缀太多）");
                }
                sections.emplace_back();
                sections.back().namePrefix = prefix;
            }
            sections[it->second].points.push_back(std::move(p));
        }
        for (ScanSection& s : sections) {
            double sum = 0;
            for (const ScanPoint& p : s.points) sum += p.chainage;
            // Each section here holds at least one point, so the divisor is never zero.
            s.chainage = sum / static_cast<double>(s.points.size());
        }
        std::stable_sort(sections.begin(), sections.end(),
                         [](const ScanSection& a, const ScanSection& b) { return a.chainage < b.chainage; });
    } else if (!points.empty()) {
        const double n = options.spacing;
        // The sections a chainage falls into: k with k*n - width <= c < k*n + width.
        const auto range = [&](double c) {
            // lo and hi start one section beyond the rounded bounds and are narrowed to the k that
            // truly hold c. With n = 10, width 5 and c = 25, the bounds 1 and 4 narrow to 3, since
            // 25 lies in [25, 35) but not in [15, 25).
            auto lo = static_cast<std::int64_t>(std::floor((c - width) / n)) - 1;
            auto hi = static_cast<std::int64_t>(std::ceil((c + width) / n)) + 1;
            while (lo <= hi && !(c >= lo * n - width && c < lo * n + width)) ++lo;
            while (hi >= lo && !(c >= hi * n - width && c < hi * n + width)) --hi;
            return std::pair{lo, hi};
        };
        double low = points.front().chainage, high = low;
        for (const ScanPoint& p : points) {
            low = std::min(low, p.chainage);
            high = std::max(high, p.chainage);
        }
        const auto first = static_cast<std::int64_t>(std::floor((low - width) / n));
        const auto last = static_cast<std::int64_t>(std::ceil((high + width) / n));
        // The cap is checked on the chainage span and on the index count before anything is
        // allocated. The negated comparison also catches a non-finite span.
        if (!(high - low < n * static_cast<double>(kMaxScanSections)) ||
            last - first > static_cast<std::int64_t>(kMaxScanSections) + 2) {
            throw Error("断面数超过" + std::to_string(kMaxScanSections) + "个（里程" + NumberToText(low) + "至" +
                        NumberToText(high) + "，间距" + NumberToText(n) + "米）");
        }
        std::vector<ScanSection> all(static_cast<std::size_t>(last - first + 1));
        std::vector<bool> used(all.size(), false);
        for (ScanPoint& p : points) {
            const auto [lo, hi] = range(p.chainage);
            // lo > hi means no window holds the chainage, which can happen when the width is under
            // half the spacing.
            if (lo > hi) {
                ++report.outsideSections;
                continue;
            }
            for (std::int64_t k = lo; k <= hi; ++k) {
                const auto index = static_cast<std::size_t>(k - first);
                used[index] = true;
                // With overlapping windows a point joins every section it falls in: copies go to
                // all but the last, which takes the moved point.
                if (k == hi) {
                    all[index].points.push_back(std::move(p));
                } else {
                    all[index].points.push_back(p);
                }
            }
        }
        // From the first section with a point to the last; those between without one stay, empty.
        std::size_t a = 0, b = all.size();
        while (a < b && !used[a]) ++a;
        while (b > a && !used[b - 1]) --b;
        for (std::size_t i = a; i < b; ++i) {
            // Index i stands for section k = first + i, at chainage k × n.
            all[i].chainage = static_cast<double>(first + static_cast<std::int64_t>(i)) * n;
            sections.push_back(std::move(all[i]));
        }
    }
    std::vector<ScanPoint>().swap(points);

    for (ScanSection& s : sections) {
        // To the millimetre without trailing zeros: K0+110 at a round spacing, every decimal after a break.
        s.label = options.stationing.label(s.chainage, 3, StationDecimals::UpTo);
        s.outline = outlineShape;
        CollectingReport quiet;
        // An index of 0 is skipped, and a failing point lookup also leaves the plane position
        // unset.
        const int index = compiledRoute->elementIndexAt(s.chainage);
        if (index != 0) {
            try {
                const StationPoint c = compiledRoute->pointOnElement(index, s.chainage);
                s.plane.x = c.X;
                s.plane.y = c.Y;
                s.plane.azimuth = c.Azimuth;
            } catch (const Error&) {}
        }
        // Elevation is set only where the profile reaches the chainage.
        if (profile.Reaches(s.chainage)) s.plane.elevation = profile.TryElevationAt(s.chainage);
        // The statistics sort the points first, which SectionAreas needs.
        computeStatistics(s, options.tolerance);
        ScanAreas areas = SectionAreas(s.points, outlineStart, outlineEnd, options.maxGap);
        s.overArea = areas.over;
        s.underArea = areas.under;
        s.areaReason = std::move(areas.reason);
    }
    report.sections = std::move(sections);
    // All points outside the route go into one message, which names the first of them and adds
    // their count when there is more than one.
    if (report.outsideRoute > 0) {
        report.messages.push_back(firstOutside +
                                  (report.outsideRoute > 1 ? "等" + std::to_string(report.outsideRoute) + "个点" : "") +
                                  "不在线路范围内，未计入断面");
    }
    if (report.outsideSections > 0) {
        report.messages.push_back(std::to_string(report.outsideSections) + "个点不在任何断面的宽度内（宽度" +
                                  NumberToText(width) + "米），未计入断面");
    }
    return report;
}

// Turns a share into a percent passed to RoundTo with 2: a share of 0.125 is 12.5 before rounding.
double PercentBeyond(double shareBeyond) { return RoundTo(2, shareBeyond * 100); }

}  // namespace ferolin
