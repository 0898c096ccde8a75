/*
 * Copies the route run's centre and elevation texts as the base point, with the foot's side when
 * known.
 */
#include "core/tunnel/base_point.h"

namespace ferolin {

BasePointTexts LocateBasePoint(const InverseTexts& route) {
    BasePointTexts b{route.CentreX, route.CentreY, route.Elevation, std::nullopt};
    if (route.FootSide) b.SideLeft = *route.FootSide == Side::Left;
    return b;
}

}  // namespace ferolin
