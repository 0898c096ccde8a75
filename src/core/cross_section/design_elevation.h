#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/alignment/batch.h"
#include "core/alignment/element_table.h"
#include "core/alignment/point_source.h"
#include "core/cross_section/cross_section.h"
#include "core/profile/profile.h"

namespace ferolin {

// The design elevation of a point off the centre line: the profile's elevation at the chainage, plus the
// cross-section's rise at the offset, less the depth of the layer asked for (结构层厚度, metres below the
// finished surface; 0 for the surface itself).
struct DesignElevation {
    enum class Outcome { Found, BeyondEdge, NoSide, NoProfile };
    Outcome outcome = Outcome::NoProfile;
    double elevation = 0;         // metres, when found
    double crossfallPercent = 0;  // of the segment holding the offset, when found

    [[nodiscard]] bool found() const noexcept { return outcome == Outcome::Found; }
    // Why there is none, as the outputs say it: "超出横断面边缘", "横断面表没有左侧", "纵断面不包括该里程".
    [[nodiscard]] std::string problem(double signedOffset) const;
};

// The design elevation at a continuous chainage and a signed offset (left negative, metres). Never throws
// beyond std::bad_alloc: a side without rows, an offset beyond the edge and a chainage the profile does
// not reach (or a profile that fails there) are outcomes.
[[nodiscard]] DesignElevation DesignElevationAt(const CrossSection& section, const Profile& profile, double chainage,
                                                double signedOffset, double layerDepth = 0);

// The design elevation at a plan point (x, y): its foot on the elements gives the chainage and the
// offset. None when the point has no foot. Throws ArithmeticError as InverseChainage does.
[[nodiscard]] std::optional<DesignElevation> DesignElevationOfPoint(const CrossSection& section, const Profile& profile,
                                                                    const ElementList& elements, double x, double y,
                                                                    double layerDepth = 0);

// The design elevations of a station's left and right stakes (in that order), the offsets and skew of
// `stakes`. A stake at 90 degrees lies at the station's chainage; a skewed one is taken where its own
// foot on the line is, and has none when it has no foot (or the station has no centre point). Throws
// ArithmeticError from the integration.
[[nodiscard]] std::array<std::optional<DesignElevation>, 2> StakeDesignElevations(
    const CrossSection& section, const Profile& profile, const ElementList& elements, const PointSource& points,
    const StakeSettings& stakes, double chainage, double layerDepth = 0);

}  // namespace ferolin
