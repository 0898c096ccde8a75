#pragma once

#include <optional>

#include "core/alignment/element_table.h"
#include "core/alignment/point.h"
#include "core/report.h"

namespace ferolin {

// Where the centre points of one parsed alignment come from: the windows' integration
// (IntegratedPoints) or a compiled alignment (CompiledAlignment). Computations over many stations take one.
class PointSource {
public:
    virtual ~PointSource() = default;
    // The point at a chainage, as PointAtChainage gives it: outside every element it reports
    // "所求里程超出曲线起止里程范围" and gives no point. Throws ArithmeticError.
    [[nodiscard]] virtual std::optional<StationPoint> PointAt(double chainage, Report& report) const = 0;
};

// The windows' integration over the given elements (which must outlive it).
class IntegratedPoints final : public PointSource {
public:
    explicit IntegratedPoints(const ElementList& elements) : elements_(elements) {}
    [[nodiscard]] std::optional<StationPoint> PointAt(double chainage, Report& report) const override {
        return PointAtChainage(elements_, chainage, report);
    }

private:
    const ElementList& elements_;
};

}  // namespace ferolin
