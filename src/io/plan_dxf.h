#pragma once

#include "core/alignment/plan_drawing.h"
#include "io/dxf_drawing.h"

namespace ferolin {

// The plan as drawing entities: arcs as ARC, spirals as LWPOLYLINE, texts as TEXT, each entity coloured
// by its layer. Never throws.
[[nodiscard]] DxfDrawing PlanToDxf(const PlanDrawing& plan);

// Adds the plan's layers (those the drawing lacks) and entities to `drawing`.
void AddPlan(DxfDrawing& drawing, const PlanDrawing& plan);

}  // namespace ferolin
