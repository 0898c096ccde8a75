/*
 * Turns a profile table into a ProfilePlot, the chainage and elevation geometry the painters draw.
 * BuildProfilePlot first parses and limit-checks every counted PVI row itself, so a bad row throws
 * with its row number. It then builds a Profile from the same table and takes every elevation from
 * it. The design line samples each segment, with grades drawn by their ends and curves cut into
 * chords, while the PVI marks and grade labels come straight from the parsed rows. NiceStep picks
 * tick spacings, and DesignElevation interpolates the finished line for clipping.
 */
#include "core/profile/profile_plot.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/shown_number.h"
#include "core/profile/profile.h"

namespace ferolin {
namespace {

// Vertices of a vertical curve: chords short enough that the parabola stays within a millimetre of
// them (a chord c of a curve of radius R strays c^2 / 8R from it), at most this many per curve.
constexpr double kCurveTolerance = 0.001;
// at most this many on the whole line (a table of thousands of tiny curves is drawn coarser, not
// without end).
constexpr int kMostCurveVertices = 20000;
constexpr double kMostVertices = 2'000'000;

// Rounds before writing, so the text has at most `decimals` places and does not depend on
// NumberToText's own digit count.
std::string Fixed(double x, int decimals) { return NumberToText(RoundTo(decimals, x)); }

// A fraction is shown per cent (times 100, three decimals) or per mille (times 1000, two
// decimals). A rising grade gets an explicit '+', a falling one keeps the minus NumberToText
// writes, and zero gets no sign.
std::string GradeText(double grade, bool percent) {
    const double shown = grade * (percent ? 100.0 : 1000.0);
    std::string text = Fixed(shown, percent ? 3 : 2);
    if (shown > 0) text.insert(text.begin(), '+');
    return text + (percent ? "%" : "‰");
}

}  // namespace

// Starts at the power of ten at or below minimum and tries 1, 2 and 5 times it, moving up a decade
// until one is large enough. For example, 37 gives power 10; 10 and 20 are too small, so 50 is
// returned. The 1e-12 slack lets a minimum that is 20 up to rounding return 20 rather than 50.
// Zero, negative, NaN or infinite input gives 1.
double NiceStep(double minimum) {
    if (!(minimum > 0) || !std::isfinite(minimum)) return 1.0;
    double power = std::pow(10.0, std::floor(std::log10(minimum)));
    for (;;) {
        for (const double m : {1.0, 2.0, 5.0}) {
            if (m * power >= minimum * (1 - 1e-12)) return m * power;
        }
        power *= 10;
    }
}

ProfilePlot BuildProfilePlot(const TextTable& table, const ProfilePlotOptions& options) {
    const int count = CountPvis(table);
    if (count < 1) throw Error("纵断面没有变坡点");
    std::vector<Pvi> pvis;
    pvis.reserve(static_cast<std::size_t>(count));
    for (int row = 1; row <= count; ++row) {
        pvis.push_back(ReadPvi(table, row));
        // The message shows row + 1 because table row 0 is the header, so the first PVI row is the
        // sheet's second line.
        if (auto limit = PviLimitViolation(pvis.back())) throw Error("第" + std::to_string(row + 1) + "行：" + *limit);
    }
    // Built only after every counted row has parsed and passed the limits, so its segment list is
    // that of a well-formed table.
    const Profile profile(table);

    ProfilePlot plot;
    plot.stationing = options.stationing;
    // An explicit range is used as given; otherwise the range spans every PVI, both ends of every
    // curve and every finite requested station.
    if (options.start < options.end) {
        plot.start = options.start;
        plot.end = options.end;
    } else {
        double first = pvis.front().PviChainage;
        double last = first;
        for (const Pvi& p : pvis) {
            const CurveRange range = CurveLimits(p);
            first = std::min({first, range.BC, p.PviChainage});
            last = std::max({last, range.EC, p.PviChainage});
        }
        for (const double s : options.stations) {
            if (!std::isfinite(s)) continue;
            first = std::min(first, s);
            last = std::max(last, s);
        }
        // The margin is 5% of the span but at least 50 m. PVIs from 0 to 2000 get 100 m on each
        // side; a single PVI at 500 with no curve gives 450 to 550.
        const double margin = std::max(50.0, 0.05 * (last - first));
        plot.start = first - margin;
        plot.end = last + margin;
    }
    // A NaN in the options fails the comparison above and falls to the computed range; this check
    // still stops a given range with an infinite end.
    if (!std::isfinite(plot.start) || !std::isfinite(plot.end) || !(plot.start < plot.end))
        throw Error("纵断面的里程范围无效");

    // A missing or non-finite elevation aborts the whole plot and names the chainage, rather than
    // drawing the 0 that ElevationAt would give.
    const auto elevation = [&](double x) {
        const std::optional<double> z = profile.TryElevationAt(x);
        if (!z || !std::isfinite(*z)) throw Error("输入数据错误：里程" + NumberToText(x) + "处无法计算高程");
        return *z;
    };
    // Keeps the design line strictly increasing in chainage: a vertex at or before the last one is
    // dropped, so shared segment ends appear once. DesignElevation's binary search depends on this
    // order.
    const auto add = [&](double x) {
        if (!plot.designLine.empty() && plot.designLine.back().chainage >= x) return;
        plot.designLine.push_back({x, elevation(x)});
    };

    // The design line: straight between the ends of its stretches, the curves sampled.
    double curves = 0;
    for (const ProfileSegment& segment : profile.segments())
        curves += segment.kind == ProfileSegment::Kind::Curve ? 1 : 0;
    // The vertex budget is shared among the curves, clamped to 2..20000 chords per curve. For
    // example, 500 curves get 2,000,000 / 500 = 4000 each, and 10 curves are capped at 20000.
    const double perCurve = std::clamp(kMostVertices / std::max(1.0, curves), 2.0, double{kMostCurveVertices});
    add(plot.start);
    for (const ProfileSegment& segment : profile.segments()) {
        const double a = std::max(segment.Start, plot.start);
        const double b = std::min(segment.End, plot.end);
        if (!(a < b)) continue;
        if (segment.kind == ProfileSegment::Kind::Curve) {
            // A segment's Row counts table rows from 1, while pvis counts from 0.
            const double radius = std::abs(pvis.at(static_cast<std::size_t>(segment.Row - 1)).Radius);
            // A chord of sqrt(8 R * 0.001) keeps the parabola within 1 mm. R = 5000 gives 6.32 m,
            // so a 200 m curve takes ceil(31.6) = 32 chords. A radius of 0 gives a zero chord, so
            // the chord is floored at 1 mm.
            const double chord = std::sqrt(8 * radius * kCurveTolerance);
            const int n = static_cast<int>(std::clamp(std::ceil((b - a) / std::max(chord, 1e-3)), 2.0, perCurve));
            // The last vertex is b itself, not a + (b - a) * n / n, so it meets the next stretch
            // exactly.
            for (int i = 0; i <= n; ++i) add(i == n ? b : a + (b - a) * i / n);
        } else {
            add(a);
            add(b);
        }
    }
    // Makes the line end at plot.end; add drops it when the last stretch already ended there.
    add(plot.end);

    // The grade line: from the plot's start to the first PVI, PVI to PVI, on to the plot's end.
    for (std::size_t i = 0; i < pvis.size(); ++i) {
        const Pvi& p = pvis[i];
        PlotPvi mark;
        mark.row = static_cast<int>(i) + 1;
        mark.pvi = {p.PviChainage, p.PviElevation};
        mark.radius = p.Radius;
        const CurveRange range = CurveLimits(p);
        mark.curveStart = range.BC;
        mark.curveEnd = range.EC;
        // T is half the BC-to-EC length. E = T^2 / 2|R| is the curve's offset at the PVI, so T =
        // 50 and R = 5000 give 0.25 m. A radius of 0 gives E = 0 instead of a division by zero.
        mark.tangent = (range.EC - range.BC) / 2;
        mark.external = p.Radius != 0 ? mark.tangent * mark.tangent / (2 * std::abs(p.Radius)) : 0.0;
        mark.name = p.Note;
        mark.lines = {plot.stationLabel(p.PviChainage), "H=" + Fixed(p.PviElevation, 3),
                      "R=" + ShownNumberText(p.Radius), "T=" + Fixed(mark.tangent, 3), "E=" + Fixed(mark.external, 3)};
        plot.pvis.push_back(std::move(mark));
    }
    const auto gradeBetween = [&](PlotPoint from, PlotPoint to, double grade) {
        PlotGrade g;
        g.from = from;
        g.to = to;
        g.grade = grade;
        g.length = to.chainage - from.chainage;
        g.label = GradeText(grade, options.gradeInPercent) + " L=" + Fixed(g.length, 3);
        plot.grades.push_back(std::move(g));
    };
    const Pvi& first = pvis.front();
    // The first grade runs backwards from the first PVI along GradeBefore to the plot's start, and
    // is drawn only when the plot begins before that PVI.
    if (plot.start < first.PviChainage) {
        gradeBetween({plot.start, GradeElevation(first.PviChainage, first.PviElevation, first.GradeBefore, plot.start)},
                     {first.PviChainage, first.PviElevation}, first.GradeBefore);
    }
    // Between two PVIs the grade is the earlier one's GradeAfter, and its length is their
    // horizontal spacing.
    for (std::size_t i = 0; i + 1 < pvis.size(); ++i) {
        gradeBetween({pvis[i].PviChainage, pvis[i].PviElevation}, {pvis[i + 1].PviChainage, pvis[i + 1].PviElevation},
                     pvis[i].GradeAfter);
    }
    const Pvi& last = pvis.back();
    if (last.PviChainage < plot.end) {
        gradeBetween({last.PviChainage, last.PviElevation},
                     {plot.end, GradeElevation(last.PviChainage, last.PviElevation, last.GradeAfter, plot.end)},
                     last.GradeAfter);
    }

    // Stations outside the plot, or where the profile gives no elevation, are left out silently,
    // unlike the design line, which throws.
    for (const double s : options.stations) {
        if (!(s >= plot.start && s <= plot.end)) continue;
        const std::optional<double> z = profile.TryElevationAt(s);
        if (z && std::isfinite(*z)) plot.stations.push_back({s, *z});
    }

    // designLine cannot be empty here, because the first add(plot.start) pushed a vertex or threw.
    plot.lowest = plot.highest = plot.designLine.front().elevation;
    const auto widen = [&](double z) {
        plot.lowest = std::min(plot.lowest, z);
        plot.highest = std::max(plot.highest, z);
    };
    for (const PlotPoint& p : plot.designLine) widen(p.elevation);
    // PVI points off the design line, such as the grade line's corners above or below curves,
    // widen the range only inside the plotted stretch.
    for (const PlotPvi& p : plot.pvis) {
        if (p.pvi.chainage >= plot.start && p.pvi.chainage <= plot.end) widen(p.pvi.elevation);
    }
    if (!std::isfinite(plot.lowest) || !std::isfinite(plot.highest)) throw Error("输入数据错误：高程不是有限数");
    return plot;
}

// A binary search finds the first vertex at or after chainage, then the elevation is interpolated
// linearly from its predecessor; outside the line the end elevation is held. The strictly
// increasing chainages that add keeps make b.chainage - a.chainage nonzero.
double DesignElevation(const ProfilePlot& plot, double chainage) {
    const auto& line = plot.designLine;
    if (line.empty()) return 0;
    const auto after = std::lower_bound(line.begin(), line.end(), chainage,
                                        [](const PlotPoint& p, double x) { return p.chainage < x; });
    if (after == line.begin()) return line.front().elevation;
    if (after == line.end()) return line.back().elevation;
    const PlotPoint& a = *(after - 1);
    const PlotPoint& b = *after;
    const double t = (chainage - a.chainage) / (b.chainage - a.chainage);
    return a.elevation + t * (b.elevation - a.elevation);
}

}  // namespace ferolin
