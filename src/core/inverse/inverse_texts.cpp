/*
 * Turns an inverse result into the inverse window's texts and runs its compute action without the
 * window. The RunInverse overloads chain downward: the default one supplies SearchInverse, the
 * table one reads the elements, and the element one parses the point, announces the gauge maximum,
 * runs the method and formats its result. Formatting goes through InverseResultNumbers, so every
 * output rounds the same way.
 */
#include "core/inverse/inverse_texts.h"

#include "core/inverse/projection.h"
#include "core/numbers.h"
#include "core/rounded_text.h"

namespace ferolin {

// kEndClampTolerance is in metres, so it is scaled by 1000 to read as millimetres.
const std::string kClampedFootNote =
    "垂足在线元端点外" + NumberToText(kEndClampTolerance * 1000) + "毫米以内（线元衔接处的空隙），已取该端点";

InverseTexts InverseTexts::Outside() {
    const std::string outside(kPointOutsideAlignment);
    // FootSide stays empty, so a caller can tell an outside result from a found one without
    // comparing texts.
    return {outside, outside, outside, outside, outside, std::nullopt};
}

InverseNumberTexts InverseResultNumbers(const InverseResult& result, const Profile& profile, Report& report) {
    return {Round3Text(result.Chainage), Round3Text(result.Offset), Round3Text(result.CentreX),
            Round3Text(result.CentreY), Round3Text(profile.ElevationAt(result.Chainage, report))};
}

InverseTexts InverseResultTexts(const InverseResult& result, const Profile& profile, Report& report) {
    // A result without a foot never reaches the profile, so no elevation is computed or reported
    // for it.
    if (!result.Found) return InverseTexts::Outside();
    InverseNumberTexts numbers = InverseResultNumbers(result, profile, report);
    InverseTexts t;
    t.Chainage = std::move(numbers.Chainage);
    t.SideOffset = (result.Side == Side::Left ? "左边距=" : "右边距=") + numbers.Offset;
    t.FootSide = result.Side;
    t.CentreX = std::move(numbers.CentreX);
    t.CentreY = std::move(numbers.CentreY);
    t.Elevation = std::move(numbers.Elevation);
    if (result.Clamped) t.Note = kClampedFootNote;
    return t;
}

std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText, const TextTable& elementTable,
                                       const Profile& profile, Report& report, const InverseStarting& starting) {
    // The temporary SearchInverse lives until the full call returns, which covers the whole
    // search.
    return RunInverse(xText, yText, elementTable, profile, report, SearchInverse(), starting);
}

std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText, const TextTable& elementTable,
                                       const Profile& profile, Report& report, const InverseMethod& method,
                                       const InverseStarting& starting) {
    // The point's texts are checked before the table, so that a bad point is named first.
    (void)TextToNumber(xText);
    (void)TextToNumber(yText);
    // Elements are only counted here; an empty table reports the message and skips ReadElements
    // and `starting`.
    if (CountElements(elementTable) == 0) {
        report.message(kNoElementsMessage);
        return std::nullopt;
    }
    return RunInverse(xText, yText, ReadElements(elementTable), profile, report, method, starting);
}

std::optional<InverseTexts> RunInverse(std::string_view xText, std::string_view yText, const ElementList& elements,
                                       const Profile& profile, Report& report, const InverseMethod& method,
                                       const InverseStarting& starting) {
    // In the table path this parses again texts already checked above; here it keeps a bad point
    // failing before the empty check.
    const double x = TextToNumber(xText);
    const double y = TextToNumber(yText);
    if (elements.empty()) {
        report.message(kNoElementsMessage);
        return std::nullopt;
    }
    // `starting` runs only once the point parsed and elements exist, just before the search.
    if (starting) starting(InverseProgressMaximum(elements));
    return InverseResultTexts(method.Inverse(elements, x, y, report), profile, report);
}

}  // namespace ferolin
