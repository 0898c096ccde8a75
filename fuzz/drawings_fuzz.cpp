// The drawings of arbitrary tables: the plan of an element table (lines, arcs, spiral chords, ticks, labels,
// main points) and the profile plot of a profile table. Either may refuse a table or its options, never
// crash, hang, or give a vertex that is not a finite number. libFuzzer's -timeout flags an input that runs
// too long.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cells.h"
#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/alignment/plan_drawing.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile_plot.h"

namespace {

using ferolin::fuzz::CellsOf;

double numberOr(const std::string& text, double fallback) {
    try {
        return ferolin::TextToNumber(text);
    } catch (const ferolin::Error&) {
        return fallback;
    }
}

void requireFinite(double v) {
    if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) return -1;
    const std::vector<std::string> cells = CellsOf({reinterpret_cast<const char*>(data), size});
    std::size_t next = 0;
    const auto take = [&](const std::string& fallback) { return next < cells.size() ? cells[next++] : fallback; };

    // Cells: element rows 1..2 (9 each), profile rows 1..2 (6 each), tick interval, label interval,
    // chord tolerance (mm), plot start and end.
    const auto [elements, profile] = ferolin::fuzz::ExampleTablesFrom(take);
    ferolin::PlanOptions plan;
    plan.tickInterval = numberOr(take("20"), 20);
    plan.labelInterval = numberOr(take("100"), 100);
    plan.chordTolerance = numberOr(take("1"), 1) / 1000;
    ferolin::ProfilePlotOptions plot;
    plot.start = numberOr(take("0"), 0);
    plot.end = numberOr(take("0"), 0);

    try {
        const ferolin::PlanDrawing drawing = ferolin::DrawPlan(ferolin::ReadElements(elements), plan);
        for (const auto& l : drawing.lines) {
            requireFinite(l.start.x + l.start.y + l.end.x + l.end.y);
        }
        for (const auto& p : drawing.polylines) {
            for (const auto& v : p.vertices) requireFinite(v.x + v.y);
        }
        for (const auto& a : drawing.arcs) requireFinite(a.centre.x + a.centre.y + a.radius);
    } catch (const ferolin::Error&) {}
    try {
        const ferolin::ProfilePlot drawn = ferolin::BuildProfilePlot(profile, plot);
        for (const auto& p : drawn.designLine) requireFinite(p.chainage + p.elevation);
    } catch (const ferolin::Error&) {}
    return 0;
}
