/*
 * Keeps the points of a picking run in three parallel lists, newest first, and builds the texts
 * around them: the pick prompt, the default label, the list line and the output sheet.
 * insertNewest and remove change all three lists together, so index i stays one point in each
 * list.
 */
#include "core/cad_tools/point_picking.h"

#include "core/numbers.h"
#include "core/stationing.h"

namespace ferolin {

void PickedPoints::insertNewest(std::string label, std::string x, std::string y) {
    LabelList.insert(LabelList.begin(), std::move(label));
    XList.insert(XList.begin(), std::move(x));
    YList.insert(YList.begin(), std::move(y));
}

void PickedPoints::remove(std::ptrdiff_t index) {
    // An index that is negative or past the end, such as -1 for no selection, leaves the lists
    // unchanged.
    if (index < 0 || static_cast<std::size_t>(index) >= size()) return;
    LabelList.erase(LabelList.begin() + index);
    XList.erase(XList.begin() + index);
    YList.erase(YList.begin() + index);
}

std::string PickPrompt(std::size_t number) { return "请你拾取第" + std::to_string(number) + "点:"; }

std::string DefaultStationLabel(std::string_view prefix, std::string_view baseText, std::size_t number) {
    const double metres = TextToNumber(baseText) + static_cast<double>(number);
    // "K0+" is a station without its metres: the label is then the station those metres give.
    if (prefix.size() >= 2 && prefix.back() == '+') {
        try {
            const StationText start = ParseStation(std::string(prefix) + "0");
            if (!start.prefix.empty() && start.value >= 0) {
                return FormatStation(start.prefix, start.value + metres, 3, StationDecimals::UpTo);
            }
        } catch (const StationError&) {}
    }
    return std::string(prefix) + NumberToText(metres);
}

std::string PickListLine(std::string_view label, std::string_view x, std::string_view y) {
    return std::string(label) + " x=" + std::string(x) + " y=" + std::string(y);
}

std::vector<PickedRow> PickedPointSheet(const PickedPoints& points) {
    std::vector<PickedRow> rows;
    rows.reserve(points.size() + 1);
    rows.push_back({"桩号", "X坐标", "Y坐标"});
    // Walks from the last index down to 0 so that the oldest point comes first; the k-- > 0 test
    // also ends at once on an empty list.
    for (std::size_t k = points.size(); k-- > 0;) {
        rows.push_back({points.LabelList[k], points.XList[k], points.YList[k]});
    }
    return rows;
}

}  // namespace ferolin
