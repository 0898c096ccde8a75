/*
 * Turns one surveyed point into one row of the batch inverse table: the point's own name and
 * coordinates, then chainage, side, offset and centre point from the compiled alignment's inverse,
 * then design elevation from the profile, with any notes in the last column.
 */
#include "core/inverse/batch_inverse.h"

#include "core/inverse/inverse_texts.h"
#include "core/numbers.h"
#include "core/rounded_text.h"

namespace ferolin {

std::vector<std::string> BatchInverseHeaders() {
    return {"点名", "X", "Y", "H", "里程", "左右", "边距", "中桩X", "中桩Y", "设计高程", "H-设计高程", "说明"};
}

std::vector<std::string> BatchInverseRow(const BatchInversePoint& point, const CompiledAlignment& line,
                                         const Profile& profile) {
    std::vector<std::string> row = {point.name, NumberToText(point.x), NumberToText(point.y),
                                    point.h ? NumberToText(*point.h) : std::string()};
    // Pads the row to the header width, so a point off the alignment still gives a full row
    // carrying only its note.
    row.resize(BatchInverseHeaders().size());
    const InverseResult result = line.inverse(point.x, point.y);
    if (!result.Found) {
        row.back() = kPointOutsideAlignment;
        return row;
    }
    SilentReport silent;
    const InverseNumberTexts numbers = InverseResultNumbers(result, profile, silent);
    row[4] = numbers.Chainage;
    row[5] = result.Side == Side::Left ? "左" : "右";
    row[6] = numbers.Offset;
    row[7] = numbers.CentreX;
    row[8] = numbers.CentreY;
    // A clamped foot's note comes first; later notes are joined with "；".
    std::string note = result.Clamped ? kClampedFootNote : std::string();
    const auto addNote = [&note](const std::string& text) { note += (note.empty() ? "" : "；") + text; };
    std::optional<double> design;
    // An empty design elevation means either the profile does not reach the chainage or its table
    // fails there; the note tells which.
    if (profile.Reaches(result.Chainage)) design = profile.TryElevationAt(result.Chainage);
    if (design) {
        row[9] = Round3Text(*design);
        // Without a measured H, the difference column stays empty.
        if (point.h) row[10] = Round3Text(*point.h - *design);
    } else {
        addNote(profile.Reaches(result.Chainage) ? "竖曲线要素表数据错误，无法计算高程"
                                                 : "竖曲线不包括此里程，没有设计高程");
    }
    row[11] = note;
    return row;
}

}  // namespace ferolin
