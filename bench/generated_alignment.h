#pragma once

#include <algorithm>
#include <string>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/numbers.h"
#include "core/text_table.h"

namespace ferolin::bench {

// A 20 km alignment of 89 elements: straights joined by spiral, arc, spiral bends turning right and
// left in turn, each element starting where the previous one ends (as the fill-in writes it). With an
// element count, that many elements whatever the length (1,000 make 225 km).
inline TextTable GeneratedAlignment(double lengthMetres, int elementCount = 0) {
    struct Piece {
        double length, startRadius, endRadius;
    };
    const Piece pattern[] = {{400, 0, 0}, {100, 0, 800}, {300, 800, 800}, {100, 800, 0}};
    TextTable table(1, kElementColumns);
    const auto& headers = ElementHeaders();
    for (int c = 0; c < kElementColumns; ++c) table.setCell(0, c, headers[static_cast<std::size_t>(c)]);
    double chainage = 0, x = 404424.426, y = 597987.49, azimuth = 59.029611;
    bool left = false;
    for (int i = 0; elementCount > 0 ? i < elementCount : chainage < lengthMetres; ++i) {
        const Piece& p = pattern[i % 4];
        if (i % 4 == 0) left = !left;
        const double end = elementCount > 0 ? chainage + p.length : std::min(chainage + p.length, lengthMetres);
        Element e{"生成" + std::to_string(i + 1),
                 chainage,
                 end,
                 x,
                 y,
                 azimuth,
                 left ? "左" : "右",
                 p.startRadius,
                 p.endRadius};
        table.appendRow();
        const int row = table.rowCount() - 1;
        const std::string cells[] = {e.Note,
                                     NumberToText(e.StartChainage),
                                     NumberToText(e.EndChainage),
                                     NumberToText(x),
                                     NumberToText(y),
                                     NumberToText(azimuth),
                                     e.TurnSide,
                                     NumberToText(p.startRadius),
                                     NumberToText(p.endRadius)};
        for (int c = 0; c < kElementColumns; ++c) table.setCell(row, c, cells[c]);
        const StationPoint endPoint = PointOnElement(e, end);
        chainage = end;
        x = Round3(endPoint.X);
        y = Round3(endPoint.Y);
        azimuth = RoundTo(7, endPoint.Azimuth);
    }
    return table;
}

}  // namespace ferolin::bench
