#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferolin {

// The points of a picking run, newest first: entry i of the three lists belongs to one point, and the
// window's list shows line i for it. The coordinate texts are kept as they were shown, unrounded.
struct PickedPoints {
    std::vector<std::string> LabelList;
    std::vector<std::string> XList;
    std::vector<std::string> YList;

    [[nodiscard]] std::size_t size() const noexcept { return LabelList.size(); }
    // Puts a point in front of the others (index 0).
    void insertNewest(std::string label, std::string x, std::string y);
    // Removes the point at `index`; nothing for an index outside the lists (-1: nothing selected).
    void remove(std::ptrdiff_t index);
};

// The prompt of the pick of point `number` (counted from 1): "请你拾取第3点:".
[[nodiscard]] std::string PickPrompt(std::size_t number);

// The label offered for point `number` (counted from 1): the base number plus `number` after the prefix.
// A prefix that is the start of a station ("K0+", "AK12+") makes it a station label, to the millimetre
// without trailing zeros, carried into the kilometres ("K0+" and "100" give "K0+101", "K0+" and "5" give
// "K0+006", "K0+" and "1500" give "K1+501"); any other prefix is followed by the number as NumberToText
// writes it. Throws ConversionError when the base is not a number.
[[nodiscard]] std::string DefaultStationLabel(std::string_view prefix, std::string_view baseText, std::size_t number);

// The list line of a point: "K0+101 x=10 y=20".
[[nodiscard]] std::string PickListLine(std::string_view label, std::string_view x, std::string_view y);

// One row of the picked-point sheet: label, X, Y.
using PickedRow = std::array<std::string, 3>;

// The table the output writes, from row 1: the header ("桩号", "X坐标", "Y坐标"), then the points in the
// order they were picked, oldest first.
[[nodiscard]] std::vector<PickedRow> PickedPointSheet(const PickedPoints& points);

}  // namespace ferolin
