#pragma once

#include "core/alignment/element_table.h"
#include "core/inverse/inverse_chainage.h"
#include "core/report.h"

namespace ferolin {

// How the inverse chainage of a point is found: the windows' search (InverseChainage), or an exact and
// faster one (CompiledInverse). Every computation that runs an inverse takes one.
class InverseMethod {
public:
    virtual ~InverseMethod() = default;
    // The inverse chainage of (x, y) on the parsed alignment. Throws ArithmeticError as the search does.
    [[nodiscard]] virtual InverseResult Inverse(const ElementList& elements, double x, double y,
                                                Report& report) const = 0;
};

// The windows' search: InverseChainage, scans and all.
class SearchInverse final : public InverseMethod {
public:
    [[nodiscard]] InverseResult Inverse(const ElementList& elements, double x, double y,
                                        Report& report) const override {
        return InverseChainage(elements, x, y, report);
    }
};

}  // namespace ferolin
