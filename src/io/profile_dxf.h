#pragma once

#include "core/profile/profile_plot.h"
#include "io/dxf_drawing.h"

namespace ferolin {

// The profile drawing as DXF entities, for the drawing: drawing x = chainage, drawing y = elevation ×
// exaggeration (what the sheets show, at 1 unit a metre of chainage). The design line as a polyline on
// layer 纵断面设计线, the grade line on 坡度线, each PVI's mark and figures on 变坡点, each grade's label on
// 坡度标注, the stations' elevations on 桩号高程. Layers the drawing lacks are added. Never throws.
void AddProfilePlot(DxfDrawing& drawing, const ProfilePlot& plot, double exaggeration);

}  // namespace ferolin
