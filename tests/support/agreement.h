#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/alignment/point.h"
#include "core/fast/compiled_alignment.h"
#include "core/inverse/inverse_chainage.h"
#include "core/numbers.h"
#include "support/random_alignment.h"

namespace ferolin::test {

// What comparing the two inverse paths on many points found.
struct AgreementFigures {
    long points = 0;
    long found = 0;         // points both paths find
    long foundDiffers = 0;  // one path finds the point, the other does not
    long sideDiffers = 0;
    long elementDiffers = 0;               // the chainages fall in different elements...
    long elementDiffersAwayFromJoint = 0;  // ...and not within a millimetre of the joint between them
    double maxChainageDifference = 0;      // metres, over points both find
    double maxOffsetDifference = 0;
    long chainageOverHalfMillimetre = 0;
    long printedDiffers = 0;            // a printed figure (chainage, offset, centre X or Y) differs...
    long printedUnexplained = 0;        // ...without a rounding boundary between the two values
    std::vector<std::string> examples;  // the first few points that disagree in found, side or element

    void add(const AgreementFigures& o) {
        points += o.points;
        found += o.found;
        foundDiffers += o.foundDiffers;
        sideDiffers += o.sideDiffers;
        elementDiffers += o.elementDiffers;
        elementDiffersAwayFromJoint += o.elementDiffersAwayFromJoint;
        maxChainageDifference = std::max(maxChainageDifference, o.maxChainageDifference);
        maxOffsetDifference = std::max(maxOffsetDifference, o.maxOffsetDifference);
        chainageOverHalfMillimetre += o.chainageOverHalfMillimetre;
        printedDiffers += o.printedDiffers;
        printedUnexplained += o.printedUnexplained;
        for (const std::string& e : o.examples) {
            if (examples.size() < 10) examples.push_back(e);
        }
    }
};

namespace agreement_detail {
struct Silent : Report {
    void message(std::string_view) override {}
};
}  // namespace agreement_detail

// Compares the inverse search with the compiled alignment's on `points` random points (from `rng`) around
// `elements`: most near the line (a random chainage, up to 50 m either side), the rest anywhere in its
// surroundings. `seed` names the alignment in the examples.
inline AgreementFigures CompareAround(const ElementList& elements, std::mt19937_64& rng, std::uint64_t seed,
                                      long points) {
    const CompiledAlignment compiled(elements);
    agreement_detail::Silent silent;
    const double c0 = elements.front().StartChainage;
    const double c1 = elements.back().EndChainage;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Element& e : elements) {
        minX = std::min(minX, e.StartX);
        maxX = std::max(maxX, e.StartX);
        minY = std::min(minY, e.StartY);
        maxY = std::max(maxY, e.StartY);
    }
    std::uniform_real_distribution<double> unit(0, 1);
    AgreementFigures f;
    const auto printedDiffers = [&](double a, double b) {
        if (NumberToText(Round3(a)) == NumberToText(Round3(b))) return;
        ++f.printedDiffers;
        if (!StraddlesRoundingBoundary(a, b) || std::fabs(a - b) > 0.002) ++f.printedUnexplained;
    };
    for (long i = 0; i < points; ++i) {
        double x, y;
        if (unit(rng) < 0.85) {
            const StationPoint p = *PointAtChainage(elements, c0 + (c1 - c0) * unit(rng), silent);
            const double offset = -50 + 100 * unit(rng);
            const double normal = (p.Azimuth + 90) * std::numbers::pi / 180;
            x = p.X + offset * std::cos(normal);
            y = p.Y + offset * std::sin(normal);
        } else {
            x = minX - 100 + (maxX - minX + 200) * unit(rng);
            y = minY - 100 + (maxY - minY + 200) * unit(rng);
        }
        const InverseResult spec = InverseChainage(elements, x, y, silent);
        const InverseResult fast = compiled.inverse(x, y);
        ++f.points;
        const auto example = [&](const char* what) {
            if (f.examples.size() < 10) {
                f.examples.push_back(std::string(what) + " seed " + std::to_string(seed) + " x " + NumberToText(x) +
                                     " y " + NumberToText(y) + ": spec " + NumberToText(spec.Chainage) + " fast " +
                                     NumberToText(fast.Chainage));
            }
        };
        if (spec.Found != fast.Found) {
            ++f.foundDiffers;
            example("found");
            continue;
        }
        if (!spec.Found) continue;
        ++f.found;
        if (spec.Side != fast.Side && spec.Offset > 0.001) {
            ++f.sideDiffers;
            example("side");
        }
        const int specElement = ElementIndexAt(elements, spec.Chainage);
        const int fastElement = ElementIndexAt(elements, fast.Chainage);
        if (specElement != fastElement) {
            ++f.elementDiffers;
            const Element& a = elements[static_cast<std::size_t>(std::min(specElement, fastElement)) - 1];
            if (std::fabs(spec.Chainage - a.EndChainage) > 0.001 || std::fabs(fast.Chainage - a.EndChainage) > 0.001) {
                ++f.elementDiffersAwayFromJoint;
                example("element");
            }
        }
        const double dc = std::fabs(spec.Chainage - fast.Chainage);
        f.maxChainageDifference = std::max(f.maxChainageDifference, dc);
        f.maxOffsetDifference = std::max(f.maxOffsetDifference, std::fabs(spec.Offset - fast.Offset));
        if (dc > 0.0005) ++f.chainageOverHalfMillimetre;
        printedDiffers(spec.Chainage, fast.Chainage);
        printedDiffers(spec.Offset, fast.Offset);
        printedDiffers(spec.CentreX, fast.CentreX);
        printedDiffers(spec.CentreY, fast.CentreY);
    }
    return f;
}

// The same around one random alignment (seeded).
inline AgreementFigures CompareOnRandomAlignment(std::uint64_t seed, int curves, long points) {
    std::mt19937_64 rng(seed);
    const ElementList elements = RandomAlignment(rng, curves);
    return CompareAround(elements, rng, seed, points);
}

// The same around one random alignment that folds back on itself (seeded).
inline AgreementFigures CompareOnFoldedAlignment(std::uint64_t seed, long points) {
    std::mt19937_64 rng(seed);
    const ElementList elements = RandomFoldedAlignment(rng);
    return CompareAround(elements, rng, seed, points);
}

// The same over `alignments` random alignments (seeds first, first + 1, ...), on up to `threads` threads;
// `done` (if given) hears of each alignment as it finishes, from the thread that ran it.
inline AgreementFigures CompareOnRandomAlignments(std::uint64_t firstSeed, int alignments, long pointsEach, int threads,
                                                  const std::function<void(int, const AgreementFigures&)>& done = {}) {
    std::vector<AgreementFigures> results(static_cast<std::size_t>(alignments));
    std::vector<std::thread> workers;
    const int count = std::max(1, std::min(threads, alignments));
    for (int t = 0; t < count; ++t) {
        workers.emplace_back([&, t] {
            for (int a = t; a < alignments; a += count) {
                results[static_cast<std::size_t>(a)] =
                    CompareOnRandomAlignment(firstSeed + static_cast<std::uint64_t>(a), 2 + a % 3, pointsEach);
                if (done) done(a, results[static_cast<std::size_t>(a)]);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    AgreementFigures all;
    for (const AgreementFigures& r : results) all.add(r);
    return all;
}

}  // namespace ferolin::test
