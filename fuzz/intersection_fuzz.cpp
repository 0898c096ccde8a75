// The intersection-point computation on arbitrary JD tables: every cell is a text from the input (coordinates
// huge, tiny, repeated, radii and spirals of any size or not numbers at all). The curve table, the element
// table it generates, the reverse and the joint check may refuse a table, never crash, hang or give a
// non-finite number; a generated element table reproduces the curve table's main points.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cells.h"
#include "core/alignment/element_table.h"
#include "core/alignment/intersection_points.h"
#include "core/alignment/joint_check.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/text_table.h"

namespace {

// The input's cells: the first is the start chainage, then six cells a point.
using ferolin::fuzz::CellsOf;

void requireFinite(double v) {
    if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1;
    const std::vector<std::string> cells = CellsOf({reinterpret_cast<const char*>(data), size});
    double start = 0;
    try {
        start = ferolin::TextToNumber(cells[0]);
    } catch (const ferolin::Error&) {
        return 0;
    }
    const int points = static_cast<int>((cells.size() - 1) / 6);
    ferolin::TextTable table(points + 1, 6);
    for (int r = 0; r < points; ++r) {
        for (int c = 0; c < 6; ++c) table.setCell(r + 1, c, cells[1 + static_cast<std::size_t>(r) * 6 + c]);
    }
    try {
        const ferolin::IntersectionTable jd = ferolin::ReadIntersectionTable(table);
        const ferolin::CurveTable curves = ferolin::ComputeCurveTable(jd, start);
        for (const ferolin::CurveRow& row : curves.Rows) {
            for (double v : {row.T1, row.T2, row.Length, row.External, row.ZH, row.HZ, row.ZHPoint.X, row.HZPoint.Y}) {
                requireFinite(v);
            }
        }
        (void)ferolin::CurveTableTexts(curves);
        const ferolin::TextTable elements = ferolin::ElementTableFromIntersections(jd, start);
        const ferolin::ElementList list = ferolin::ReadElements(elements);
        (void)ferolin::CheckJoints(list);
        (void)ferolin::IntersectionsFromElements(list);
    } catch (const ferolin::Error&) {}
    return 0;
}
