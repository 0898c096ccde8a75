#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/alignment/element_table.h"
#include "core/alignment/point_source.h"
#include "core/profile/profile.h"
#include "core/report.h"
#include "core/text_table.h"

namespace ferolin {

// How a single station ended.
enum class SingleStationOutcome {
    Computed,          // every text below is set
    OutsideAlignment,  // no element holds the chainage: no text is set ("所求里程不在复合曲线范围内")
    InputError,  // a text not a number, a malformed table, or a failed computation ("数据输入错误或者不完整")
};

// The texts of the single station in the order they are computed. On an InputError the texts computed
// before the failure are set and the others are not, so a window that paints what is set shows what it
// always showed.
struct SingleStationTexts {
    SingleStationOutcome Outcome = SingleStationOutcome::InputError;
    std::optional<std::string> Elevation;  // Round3 of the design elevation
    std::optional<std::string> Azimuth;    // tangent azimuth as "62度19分16.7秒"
    std::optional<std::string> RightX;     // Round3 of the right stake
    std::optional<std::string> RightY;
    std::optional<std::string> LeftX;  // Round3 of the left stake
    std::optional<std::string> LeftY;
    std::string Failure;  // what the failure said, for an InputError
};

// The single station at `chainage` on parsed elements: the elevation from the profile (which reports
// its own failure and gives 0), the centre point, its azimuth and the two side stakes (offsets in
// metres, skew in degrees). A stake that is not a finite number (an absurd offset or skew) is an
// InputError. Points come from `points` when given (a compiled alignment of the same elements), from the
// integration otherwise. Never throws a ferolin::Error.
[[nodiscard]] SingleStationTexts SingleStation(const ElementList& elements, const Profile& profile, double leftOffset,
                                               double rightOffset, double skewDegrees, double chainage, Report& report,
                                               const PointSource* points = nullptr);

// The main window's single station from its field texts: parses the left and right offset, the skew and
// the chainage in that order, then the element table, then computes as above. A text or a counted cell
// that is not a number, or an element beyond the limits, is an InputError with no text set.
[[nodiscard]] SingleStationTexts SingleStation(std::string_view leftText, std::string_view rightText,
                                               std::string_view skewText, std::string_view chainageText,
                                               const TextTable& elementTable, const Profile& profile, Report& report);

}  // namespace ferolin
