#include "core/inverse/inverse_texts.h"

#include "core/inverse/projection.h"
#include "core/numbers.h"
#include "core/rounded_text.h"

namespace ferolin {

const std::string kClampedFootNote =
    "垂足在线元端点外" + NumberToText(kEndClampTolerance * 1000) + "毫米以内（线元衔接处的空隙），已取该端点";

InverseTexts InverseTexts::Outside() {
    const std::string outside(kPointOutsideAlignment);
    return {outside, outside, outside, outside, outside, std::nullopt};
}

InverseTexts InverseResultTexts(const InverseResult& result, const Profile& profile, Report& report) {
    if (!result.Found) return InverseTexts::Outside();
    InverseTexts t;
    t.Chainage = Round3Text(result.Chainage);
    t.SideOffset = (result.Side == Side::Left ? "左边距=" : "右边距=") + Round3Text(result.Offset);
    t.FootSide = result.Side;
    t.CentreX = Round3Text(result.CentreX);
    t.CentreY = Round3Text(result.CentreY);
    t.Elevation = Round3Text(profile.ElevationAt(result.Chainage, report));
    if (result.Clamped) t.Note = kClampedFootNote;
    return t;
}

std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText, const TextTable& elementTable,
                                       const Profile& profile, Report& report, const InverseStarting& starting) {
    return RunInverse(xText, yText, elementTable, profile, report, SearchInverse(), starting);
}

std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText, const TextTable& elementTable,
                                       const Profile& profile, Report& report, const InverseMethod& method,
                                       const InverseStarting& starting) {
    // The point's texts are checked before the table, so that a bad point is named first.
    (void)TextToNumber(xText);
    (void)TextToNumber(yText);
    if (CountElements(elementTable) == 0) {
        report.message(kNoElementsMessage);
        return std::nullopt;
    }
    return RunInverse(xText, yText, ReadElements(elementTable), profile, report, method, starting);
}

std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText, const ElementList& elements,
                                       const Profile& profile, Report& report, const InverseMethod& method,
                                       const InverseStarting& starting) {
    const double x = TextToNumber(xText);
    const double y = TextToNumber(yText);
    if (elements.empty()) {
        report.message(kNoElementsMessage);
        return std::nullopt;
    }
    if (starting) starting(InverseProgressMaximum(elements));
    return InverseResultTexts(method.Inverse(elements, x, y, report), profile, report);
}

}  // namespace ferolin
