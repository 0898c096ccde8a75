/*
 * Turns a cross-section and a profile into design elevations at points off the centre line.
 * DesignElevationAt checks the side, then the cross-section's rise, then the profile, and stops at
 * the first that fails, recording why as an outcome. The two callers above it first find a
 * chainage and signed offset, either by inverting a plan point onto the elements or straight from
 * a station's stakes.
 */
#include "core/cross_section/design_elevation.h"

#include "core/alignment/station.h"
#include "core/inverse/inverse_chainage.h"

namespace ferolin {
std::string DesignElevation::problem(double signedOffset) const {
    switch (outcome) {
        case Outcome::Found: return {};
        case Outcome::BeyondEdge: return "超出横断面边缘";
        case Outcome::NoSide: return signedOffset < 0 ? "横断面表没有左侧" : "横断面表没有右侧";
        case Outcome::NoProfile: return "纵断面不包括该里程";
    }
    // Reached only for an outcome value outside the four named ones.
    return {};
}

DesignElevation DesignElevationAt(const CrossSection& section, const Profile& profile, double chainage,
                                  double signedOffset, double layerDepth) {
    DesignElevation d;
    const Side side = signedOffset < 0 ? Side::Left : Side::Right;
    // Checked here because pointAt throws CrossSectionError for a side with no rows; this turns
    // that into an outcome. An offset of 0 needs neither side.
    if (signedOffset != 0 && !section.has(side)) {
        d.outcome = DesignElevation::Outcome::NoSide;
        return d;
    }
    const std::optional<CrossPoint> p = section.pointAt(chainage, signedOffset);
    if (!p) {
        d.outcome = DesignElevation::Outcome::BeyondEdge;
        return d;
    }
    const std::optional<double> centre = profile.Reaches(chainage) ? profile.TryElevationAt(chainage) : std::nullopt;
    if (!centre) {
        d.outcome = DesignElevation::Outcome::NoProfile;
        return d;
    }
    d.outcome = DesignElevation::Outcome::Found;
    // E.g. centre 100.000, rise -0.075 (3.75 m at -2 %), layer 0.2 gives 99.725.
    d.elevation = *centre + p->rise - layerDepth;
    d.crossfallPercent = p->crossfallPercent;
    return d;
}

std::optional<DesignElevation> DesignElevationOfPoint(const CrossSection& section, const Profile& profile,
                                                      const ElementList& elements, double x, double y,
                                                      double layerDepth) {
    SilentReport report;
    const InverseResult foot = InverseChainage(elements, x, y, report);
    if (!foot.Found) return std::nullopt;
    // The foot's offset is unsigned; its side gives the sign, left negative.
    const double signedOffset = foot.Side == Side::Left ? -foot.Offset : foot.Offset;
    return DesignElevationAt(section, profile, foot.Chainage, signedOffset, layerDepth);
}

std::array<std::optional<DesignElevation>, 2> StakeDesignElevations(const CrossSection& section, const Profile& profile,
                                                                    const ElementList& elements,
                                                                    const PointSource& points,
                                                                    const StakeSettings& stakes, double chainage,
                                                                    double layerDepth) {
    std::array<std::optional<DesignElevation>, 2> found;
    // Exactly 90 degrees: both stakes lie on the station's normal, so the station's chainage
    // serves both without inverting.
    if (stakes.Skew == 90) {
        found[0] = DesignElevationAt(section, profile, chainage, -stakes.LeftOffset, layerDepth);
        found[1] = DesignElevationAt(section, profile, chainage, stakes.RightOffset, layerDepth);
        return found;
    }
    // A skewed stake lies off the station's normal: its own foot gives its chainage and offset.
    SilentReport report;
    const std::optional<StationPoint> centre = points.PointAt(chainage, report);
    // Without a centre point the stake coordinates cannot be set out, so both stakes have none.
    if (!centre) return found;
    const SideStakes s = SideStakesAt(*centre, stakes.LeftOffset, stakes.RightOffset, stakes.Skew);
    found[0] = DesignElevationOfPoint(section, profile, elements, s.LeftX, s.LeftY, layerDepth);
    found[1] = DesignElevationOfPoint(section, profile, elements, s.RightX, s.RightY, layerDepth);
    return found;
}

}  // namespace ferolin
