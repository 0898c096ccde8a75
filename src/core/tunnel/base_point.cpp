#include "core/tunnel/base_point.h"

namespace ferolin {

BasePointTexts LocateBasePoint(const InverseTexts& route) {
    BasePointTexts b{route.CentreX, route.CentreY, route.Elevation, std::nullopt};
    if (route.SideOffset.starts_with("左")) b.SideLeft = true;
    if (route.SideOffset.starts_with("右")) b.SideLeft = false;
    return b;
}

}  // namespace ferolin
