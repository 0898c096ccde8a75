#include "core/cross_section/design_elevation.h"

#include "core/inverse/inverse_chainage.h"

namespace ferolin {
std::string DesignElevation::problem(double signedOffset) const {
    switch (outcome) {
        case Outcome::Found: return {};
        case Outcome::BeyondEdge: return "超出横断面边缘";
        case Outcome::NoSide: return signedOffset < 0 ? "横断面表没有左侧" : "横断面表没有右侧";
        case Outcome::NoProfile: return "纵断面不包括该里程";
    }
    return {};
}

DesignElevation DesignElevationAt(const CrossSection& section, const Profile& profile, double chainage,
                                  double signedOffset, double layerDepth) {
    DesignElevation d;
    const Side side = signedOffset < 0 ? Side::Left : Side::Right;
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
    const double signedOffset = foot.Side == Side::Left ? -foot.Offset : foot.Offset;
    return DesignElevationAt(section, profile, foot.Chainage, signedOffset, layerDepth);
}

}  // namespace ferolin
