#include "core/fast/compiled_inverse.h"

#include <algorithm>

namespace ferolin {
namespace {

constexpr std::size_t kKept = 4;  // a run uses one or two alignments; a few more cost nothing

bool sameElements(const ElementList& a, const ElementList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Element& p, const Element& q) {
        return p.StartChainage == q.StartChainage && p.EndChainage == q.EndChainage && p.StartX == q.StartX &&
               p.StartY == q.StartY && p.StartAzimuth == q.StartAzimuth && p.TurnSide == q.TurnSide &&
               p.StartRadius == q.StartRadius && p.EndRadius == q.EndRadius;
    });
}

}  // namespace

std::shared_ptr<const CompiledAlignment> CompiledInverse::Compiled(const ElementList& elements) const {
    {
        const std::lock_guard lock(mutex_);
        // A caller that passes a kept alignment's own list (which never changes) is answered without
        // comparing a single element: a long line is then not compared again for every point.
        for (const auto& kept : kept_) {
            if (&kept->elements() == &elements) return kept;
        }
        for (const auto& kept : kept_) {
            if (sameElements(kept->elements(), elements)) return kept;
        }
    }
    auto compiled = std::make_shared<const CompiledAlignment>(elements);
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= kKept) kept_.erase(kept_.begin());
    kept_.push_back(compiled);
    return compiled;
}

InverseResult CompiledInverse::Inverse(const ElementList& elements, double x, double y, Report&) const {
    return Compiled(elements)->inverse(x, y);
}

}  // namespace ferolin
