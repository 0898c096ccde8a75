/*
 * Turns one chainage into the texts of a single station: the design elevation, the tangent azimuth
 * and the coordinates of both side stakes, plus an outcome telling whether all of them were
 * computed. The text overload parses its fields and the element table, then hands over to the
 * parsed overload. The texts are filled one after another in a fixed order. When a step fails, the
 * texts computed before it stay set and the outcome becomes InputError.
 */
#include "core/alignment/single_station.h"

#include <cmath>

#include "core/alignment/point.h"
#include "core/alignment/station.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/rounded_text.h"

namespace ferolin {
namespace {

// A coordinate on its way to a text: a non-finite value (an absurd offset or skew) fails the station.
std::string coordinateText(double x) {
    // Rounding happens only after this check, so a coordinate that is not a finite number can
    // never reach the texts.
    if (!std::isfinite(x)) throw ArithmeticError("计算结果无效: 边桩坐标不是有限的数");
    return Round3Text(x);
}

}  // namespace

SingleStationTexts SingleStation(const ElementList& elements, const Profile& profile, double leftOffset,
                                 double rightOffset, double skewDegrees, double chainage, Report& report,
                                 const PointSource* points) {
    SingleStationTexts t;
    // ElementIndexAt counts from 1, and 0 means no element holds the chainage; that case returns
    // before any text is set.
    const int index = ElementIndexAt(elements, chainage);
    if (index == 0) {
        t.Outcome = SingleStationOutcome::OutsideAlignment;
        return t;
    }
    try {
        // The elevation comes first. The profile reports its own failure, so only an Error thrown
        // later in this block stops the texts that follow it.
        t.Elevation = Round3Text(profile.ElevationAt(chainage, report));
        // When no source is given, the element found above is integrated directly, at index - 1
        // because of the 1-based index.
        const StationPoint p = points != nullptr
                                   ? *points->PointAt(chainage, report)
                                   : PointOnElement(elements[static_cast<std::size_t>(index) - 1], chainage);
        t.Azimuth = DmsText(p.Azimuth);
        const SideStakes s = SideStakesAt(p, leftOffset, rightOffset, skewDegrees);
        t.RightX = coordinateText(s.RightX);
        t.RightY = coordinateText(s.RightY);
        t.LeftX = coordinateText(s.LeftX);
        t.LeftY = coordinateText(s.LeftY);
    } catch (const Error& e) {
        t.Outcome = SingleStationOutcome::InputError;
        t.Failure = e.what();
        return t;
    }
    t.Outcome = SingleStationOutcome::Computed;
    return t;
}

SingleStationTexts SingleStation(std::string_view leftText, std::string_view rightText, std::string_view skewText,
                                 std::string_view chainageText, const TextTable& elementTable, const Profile& profile,
                                 Report& report) {
    // The parsing order is left, right, skew, chainage, then the table. A failure in any of them
    // leaves every text unset.
    try {
        const double left = TextToNumber(leftText);
        const double right = TextToNumber(rightText);
        const double skew = TextToNumber(skewText);
        const double chainage = TextToNumber(chainageText);
        const ElementList elements = ReadElements(elementTable);
        return SingleStation(elements, profile, left, right, skew, chainage, report);
    } catch (const Error& e) {
        // A default SingleStationTexts already has the outcome InputError, so only the message
        // needs to be filled in.
        SingleStationTexts t;
        t.Failure = e.what();
        return t;
    }
}

}  // namespace ferolin
