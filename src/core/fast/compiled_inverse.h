#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "core/fast/compiled_alignment.h"
#include "core/inverse/inverse_method.h"

namespace ferolin {

// The inverse chainage from compiled alignments: each alignment it is given is compiled once and kept
// (a run meets one or two: the route and a tunnel section), so repeated points cost microseconds.
// Safe to share between threads.
class CompiledInverse final : public InverseMethod {
public:
    [[nodiscard]] InverseResult Inverse(const ElementList& elements, double x, double y, Report& report) const override;

    // The compiled form of `elements`, compiled now if it is not kept yet. Never throws. Passing the
    // result's elements() back in later calls finds it at once; any other list is compared element by
    // element with the kept ones.
    [[nodiscard]] std::shared_ptr<const CompiledAlignment> Compiled(const ElementList& elements) const;

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<const CompiledAlignment>> kept_;
};

}  // namespace ferolin
