#include "core/inverse/inverse_texts.h"

#include "core/numbers.h"

namespace ferolin {

InverseTexts InverseTexts::Outside() {
    const std::string outside(kPointOutsideAlignment);
    return {outside, outside, outside, outside, outside};
}

InverseTexts InverseResultTexts(const InverseResult& result, const Profile& profile, Report& report) {
    if (!result.Found) return InverseTexts::Outside();
    InverseTexts t;
    t.Chainage = NumberToText(Round3(result.Chainage));
    t.SideOffset = (result.Side == Side::Left ? "左边距=" : "右边距=") + NumberToText(Round3(result.Offset));
    t.CentreX = NumberToText(Round3(result.CentreX));
    t.CentreY = NumberToText(Round3(result.CentreY));
    t.Elevation = NumberToText(Round3(profile.ElevationAt(result.Chainage, report)));
    return t;
}

std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText, const TextTable& elementTable,
                                       const Profile& profile, Report& report, const InverseStarting& starting) {
    const double x = TextToNumber(xText);
    const double y = TextToNumber(yText);
    if (CountElements(elementTable) == 0) {
        report.message(kNoElementsMessage);
        return std::nullopt;
    }
    const ElementList elements = ReadElements(elementTable);
    if (starting) starting(InverseProgressMaximum(elements));
    return InverseResultTexts(InverseChainage(elements, x, y, report), profile, report);
}

}  // namespace ferolin
