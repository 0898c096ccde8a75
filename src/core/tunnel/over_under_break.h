#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/inverse/inverse_texts.h"
#include "core/profile/profile.h"
#include "core/report.h"
#include "core/text_table.h"
#include "core/tunnel/base_point.h"
#include "core/tunnel/section_transform.h"

namespace ferolin {

// How a one-click over/under-break run ended (failures that throw aside).
enum class OverUnderBreakOutcome {
    Completed,          // the result texts hold the answer (possibly "点不在线路范围内")
    RouteTableEmpty,    // the route has no elements; reported, nothing else ran
    TransformFailed,    // the section transform failed ("数据输入错误" reported); no section run
    SectionTableEmpty,  // the section has no elements; reported, no over/under-break text
};

// The inverse window's fields after a run: the point typed into it and its five result texts.
struct InverseWindowTexts {
    std::string X;
    std::string Y;
    InverseTexts Results;
};

// Everything the one-click chain leaves in the three windows it drives.
struct OverUnderBreakRun {
    OverUnderBreakOutcome Outcome = OverUnderBreakOutcome::Completed;
    // The manual tunnel window: the base point and side (none when the route run did not happen) and
    // Xn, Yn (none when the transform did not run or failed, so its fields keep their texts).
    std::optional<BasePointTexts> BasePoint;
    std::optional<SectionPointTexts> Section;
    // The inverse window after its last run, route or section (none when no run happened).
    std::optional<InverseWindowTexts> Inverse;
    // The one-click window's three results: over/under-break, side and offset from the route, route
    // chainage. Emptied where the run could not compute them.
    std::string Break;
    std::string Position;
    std::string Chainage;
    // The sides behind Position (of the route) and Break (of the outline: left is under-break); none where
    // the run did not get that far.
    std::optional<Side> RouteSide;
    std::optional<Side> OutlineSide;
};

// The over/under-break text of the section-side run: "欠挖=" (left of the outline, inside it) or "超挖="
// (right, outside) followed by the offset text after "左边距="/"右边距="; without a side "=" and whatever
// follows the offset text's fourth character. Never throws.
[[nodiscard]] std::string OverUnderBreakText(const InverseTexts& section);

// The one-click over/under-break of the measured point (xa, ya, za texts): the inverse chainage on the
// route in `elementTable`, the base point and side from it, the section transform, then the inverse
// chainage of (Xn, Yn) on the section outline in `sectionTable`.
// A point without a foot on the route gives "点不在线路范围内" in all three results and no section run.
// Messages of the windows it drives go to the report. Throws ConversionError for a text or cell that is
// not a number and ArithmeticError from the integration (the window shows "输入数据错误").
// `starting` is called before each of the two searches with its gauge maximum, and the report's step()
// once per unit of progress, so that the inverse window's gauge moves as the chain runs.
[[nodiscard]] OverUnderBreakRun OverUnderBreak(std::string_view xa, std::string_view ya, std::string_view za,
                                               const TextTable& elementTable, const TextTable& sectionTable,
                                               const Profile& profile, Report& report,
                                               const InverseStarting& starting = nullptr);

// The same with the given method in place of the windows' search, for both inverse runs.
[[nodiscard]] OverUnderBreakRun OverUnderBreak(std::string_view xa, std::string_view ya, std::string_view za,
                                               const TextTable& elementTable, const TextTable& sectionTable,
                                               const Profile& profile, Report& report, const InverseMethod& method,
                                               const InverseStarting& starting = nullptr);

// The same on tables read once (ReadElements of the route's and the section's tables), for a run over
// many points: the same results, without copying or re-reading a table per point.
[[nodiscard]] OverUnderBreakRun OverUnderBreak(std::string_view xa, std::string_view ya, std::string_view za,
                                               const ElementList& route, const ElementList& section,
                                               const Profile& profile, Report& report, const InverseMethod& method);

}  // namespace ferolin
