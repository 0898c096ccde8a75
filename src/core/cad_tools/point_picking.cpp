#include "core/cad_tools/point_picking.h"

#include "core/numbers.h"

namespace ferolin {

void PickedPoints::insertNewest(std::string label, std::string x, std::string y) {
    LabelList.insert(LabelList.begin(), std::move(label));
    XList.insert(XList.begin(), std::move(x));
    YList.insert(YList.begin(), std::move(y));
}

void PickedPoints::remove(std::ptrdiff_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= size()) return;
    LabelList.erase(LabelList.begin() + index);
    XList.erase(XList.begin() + index);
    YList.erase(YList.begin() + index);
}

std::string PickPrompt(std::size_t number) {
    return "请你拾取第" + std::to_string(number) + "点:";
}

std::string DefaultStationLabel(std::string_view prefix, std::string_view baseText, std::size_t number) {
    return std::string(prefix) + NumberToText(TextToNumber(baseText) + static_cast<double>(number));
}

std::string PickListLine(std::string_view label, std::string_view x, std::string_view y) {
    return std::string(label) + " x=" + std::string(x) + " y=" + std::string(y);
}

std::vector<PickedRow> PickedPointSheet(const PickedPoints& points) {
    std::vector<PickedRow> rows;
    rows.reserve(points.size() + 1);
    rows.push_back({"桩号", "X坐标", "Y坐标"});
    for (std::size_t k = points.size(); k-- > 0;) {
        rows.push_back({points.LabelList[k], points.XList[k], points.YList[k]});
    }
    return rows;
}

}  // namespace ferolin
