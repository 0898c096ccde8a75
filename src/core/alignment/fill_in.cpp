#include "core/alignment/fill_in.h"

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/numbers.h"

namespace ferolin {

std::optional<ElementStart> NextElementStart(const TextTable& table, Report& report) {
    const int n = CountElements(table);
    if (n == 0) return std::nullopt;
    // The end chainage is parsed before the table as a whole, so a letter there fails even when the
    // rest of the table is sound.
    const double end = TextToNumber(table.cell(n, 2));
    const std::optional<StationPoint> p = PointAtChainage(table, end, report);
    if (!p) return std::nullopt;
    return ElementStart{NumberToText(end), NumberToText(Round3(p->X)), NumberToText(Round3(p->Y)),
                        NumberToText(RoundTo(7, p->Azimuth))};
}

}  // namespace ferolin
