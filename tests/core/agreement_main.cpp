// Compares the inverse search with the compiled alignment on many random points around six random
// alignments and prints the figures; exits 1 when they disagree beyond what the search's own
// resolution explains. Run by scripts/agreement.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "support/agreement.h"

// With no arguments it runs 100000 points on 2 threads. Text that atol or atoi cannot read becomes
// 0.
int main(int argc, char** argv) {
    // Split evenly by integer division across the six alignments, so 100000 gives 16666 each and
    // the remainder is not run.
    const long points = argc > 1 ? std::atol(argv[1]) : 100000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
    constexpr int kAlignments = 6;
    // Serialises the per-alignment callback so its lines from the worker threads do not
    // interleave.
    std::mutex printing;
    // A fixed seed makes every run compare the same alignments and points. The callback gets a
    // zero-based index, printed as a + 1, while the returned figures are the totals.
    const ferolin::test::AgreementFigures f = ferolin::test::CompareOnRandomAlignments(
        20261213, kAlignments, points / kAlignments, threads, [&](int a, const ferolin::test::AgreementFigures& r) {
            const std::lock_guard lock(printing);
            std::printf(
                "alignment %d: %ld points, %ld found, found differs %ld, side %ld, element away from joints "
                "%ld, max chainage %.6f m (%ld over 0.5 mm), max offset %.6f m, printed %ld (%ld "
                "unexplained)\n",
                a + 1, r.points, r.found, r.foundDiffers, r.sideDiffers, r.elementDiffersAwayFromJoint,
                r.maxChainageDifference, r.chainageOverHalfMillimetre, r.maxOffsetDifference, r.printedDiffers,
                r.printedUnexplained);
            // Each line shows up as its alignment finishes, even when output is piped to the
            // script.
            std::fflush(stdout);
        });
    std::printf("points                                   %ld\n", f.points);
    std::printf("found by both                            %ld\n", f.found);
    std::printf("found by one path only                   %ld\n", f.foundDiffers);
    std::printf("side differs                             %ld\n", f.sideDiffers);
    std::printf("element differs (all / away from joints) %ld / %ld\n", f.elementDiffers,
                f.elementDiffersAwayFromJoint);
    std::printf("max chainage difference, m               %.6f\n", f.maxChainageDifference);
    std::printf("chainage differences over 0.5 mm         %ld\n", f.chainageOverHalfMillimetre);
    std::printf("max offset difference, m                 %.6f\n", f.maxOffsetDifference);
    std::printf("printed figures that differ              %ld\n", f.printedDiffers);
    std::printf("  of them not on a rounding boundary     %ld\n", f.printedUnexplained);
    for (const std::string& e : f.examples) std::printf("  %s\n", e.c_str());
    // Element differences are only counted away from joints. Chainage may differ by 1 mm and
    // offset by 0.05 mm, and printed figures may differ only across a rounding boundary.
    const bool agree = f.foundDiffers == 0 && f.sideDiffers == 0 && f.elementDiffersAwayFromJoint == 0 &&
                       f.maxChainageDifference <= 0.001 && f.maxOffsetDifference <= 0.00005 &&
                       f.printedUnexplained == 0;
    std::printf(agree ? "agreement: yes\n" : "agreement: NO\n");
    // The exit status is what the script checks.
    return agree ? 0 : 1;
}
