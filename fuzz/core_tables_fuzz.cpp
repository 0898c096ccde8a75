// The core (the windows' integration and the compiled alignment) on arbitrary element and profile tables: every cell is a text from the input (numbers huge,
// tiny, negative, zero, reversed or not numbers at all). The computations may refuse a table, never crash,
// hang or produce a non-finite point. libFuzzer's -timeout flags an input that runs too long.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cells.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/point.h"
#include "core/errors.h"
#include "core/fast/compiled_alignment.h"
#include "core/inverse/inverse_chainage.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "core/report.h"

namespace {

// The input's cells (split at '\n' and '|'): the first fill element rows 1..2 (9 cells each),
// then profile rows 1..2 (6 cells each), then the query chainage and point.
using ferolin::fuzz::CellsOf;

// Counts steps and gives up when a search would run past any sensible length: a hang becomes a finding
// through the fuzzer's timeout, not through this report.
class CountingReport final : public ferolin::Report {
public:
    void message(std::string_view) override {}
};

double numberOr(const std::string& text, double fallback) {
    try {
        return ferolin::TextToNumber(text);
    } catch (const ferolin::Error&) {
        return fallback;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) return -1;
    const std::vector<std::string> cells = CellsOf({reinterpret_cast<const char*>(data), size});
    std::size_t next = 0;
    const auto take = [&](const std::string& fallback) { return next < cells.size() ? cells[next++] : fallback; };

    const auto [elements, profile] = ferolin::fuzz::ExampleTablesFrom(take);
    const double chainage = numberOr(take("50"), 50);
    const double x = numberOr(take("404450"), 404450);
    const double y = numberOr(take("598000"), 598000);

    CountingReport report;
    const ferolin::Profile snapshot(profile);
    const double elevation = snapshot.ElevationAt(chainage, report);
    (void)elevation;

    ferolin::ElementList list;
    try {
        list = ferolin::ReadElements(elements);
    } catch (const ferolin::Error&) {
        return 0;  // a malformed or refused row: the table is refused as a whole
    }
    try {
        const auto point = ferolin::PointAtChainage(list, chainage, report);
        if (point && (!std::isfinite(point->X) || !std::isfinite(point->Y) || !std::isfinite(point->Azimuth))) {
            std::abort();
        }
    } catch (const ferolin::Error&) {}
    try {
        const ferolin::InverseResult r = ferolin::InverseChainage(list, x, y, report);
        (void)r;
    } catch (const ferolin::Error&) {}
    // The compiled alignment of the command-line calculator on the same table.
    try {
        const ferolin::CompiledAlignment compiled(list);
        const auto point = compiled.PointAt(chainage, report);
        if (point && (!std::isfinite(point->X) || !std::isfinite(point->Y) || !std::isfinite(point->Azimuth))) {
            std::abort();
        }
        const ferolin::InverseResult r = compiled.inverse(x, y);
        (void)r;
    } catch (const ferolin::Error&) {}
    return 0;
}
