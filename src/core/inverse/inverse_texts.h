#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/inverse/inverse_chainage.h"
#include "core/inverse/inverse_method.h"
#include "core/profile/profile.h"
#include "core/report.h"
#include "core/text_table.h"

namespace ferolin {

// The text every result field of the inverse window shows for a point without a foot.
inline constexpr std::string_view kPointOutsideAlignment = "点不在线路范围内";

// The message of an inverse run on a table without elements.
inline constexpr std::string_view kNoElementsMessage = "线路要素表数据缺失，请补充完整";

// What a result says when its foot fell just beyond an element's end and was taken there.
extern const std::string kClampedFootNote;

// The five result texts of the inverse window, exactly as shown, and the note of its status line.
struct InverseTexts {
    std::string Chainage;               // the chainage
    std::string SideOffset;             // "左边距=" or "右边距=" and the offset
    std::string CentreX;                // the centre point: X
    std::string CentreY;                // and Y
    std::string Elevation;              // the design elevation at the chainage
    std::optional<Side> FootSide = {};  // the side of the point, none without a foot
    std::string Note = {};              // kClampedFootNote for a clamped foot, else empty

    // All five read "点不在线路范围内".
    [[nodiscard]] static InverseTexts Outside();
    friend bool operator==(const InverseTexts&, const InverseTexts&) = default;
};

// The numbers of a found result as every output shows them: Round3 texts of the chainage, the offset and
// the centre point, and of the elevation from the profile at the unrounded chainage (a bad profile reports
// "输入数据错误" there and gives 0). Never throws.
struct InverseNumberTexts {
    std::string Chainage;
    std::string Offset;
    std::string CentreX;
    std::string CentreY;
    std::string Elevation;
};
[[nodiscard]] InverseNumberTexts InverseResultNumbers(const InverseResult& result, const Profile& profile,
                                                      Report& report);

// The texts of a result: every number Round3 and NumberToText, the note when it was clamped, the elevation from the profile at the
// unrounded chainage (a bad profile reports "输入数据错误" there and shows 0). Never throws.
[[nodiscard]] InverseTexts InverseResultTexts(const InverseResult& result, const Profile& profile, Report& report);

// Called once the point and the table have been read, just before the search starts, with the gauge
// maximum of the run (InverseProgressMaximum): the window sets up its gauge and busy caption there.
using InverseStarting = std::function<void(int progressMaximum)>;

// The inverse window's compute action without the window: parses the point texts, then the table,
// calls `starting` (when given), runs the search and gives the texts. An empty table reports
// "线路要素表数据缺失，请补充完整" and gives nothing (`starting` is not called). Throws ConversionError for a
// point text or a counted table cell that is not a number (before `starting` and any search),
// ArithmeticError from the integration.
[[nodiscard]] std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText,
                                                     const TextTable& elementTable, const Profile& profile,
                                                     Report& report, const InverseStarting& starting = nullptr);

// The same with the given method in place of the windows' search.
[[nodiscard]] std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText,
                                                     const TextTable& elementTable, const Profile& profile,
                                                     Report& report, const InverseMethod& method,
                                                     const InverseStarting& starting = nullptr);

// The same on elements read once, for a run over many points.
[[nodiscard]] std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText,
                                                     const ElementList& elements, const Profile& profile,
                                                     Report& report, const InverseMethod& method,
                                                     const InverseStarting& starting = nullptr);

}  // namespace ferolin
