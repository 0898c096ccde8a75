#include "core/alignment/joint_check.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/fast/element_evaluator.h"

namespace ferolin {
namespace {

struct End {
    double X, Y, Azimuth;
};

End endOf(const Element& e, int row) {
    if (e.EndChainage == e.StartChainage) return {e.StartX, e.StartY, e.StartAzimuth};
    try {
        const ElementEvaluator evaluator(e);
        const ElementPose pose = evaluator.poseAt(evaluator.length());
        return {pose.X, pose.Y, evaluator.azimuthAt(evaluator.length())};
    } catch (const ArithmeticError& failure) {
        throw ArithmeticError("第" + std::to_string(row) + "行：" + failure.what());
    }
}

double signedRadius(double radius, const Element& e) { return e.TurnSide == "左" ? -radius : radius; }

}  // namespace

std::vector<JointCheck> CheckJoints(const ElementList& elements, const JointTolerances& tolerances) {
    std::vector<JointCheck> joints;
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
        const Element& a = elements[i];
        const Element& b = elements[i + 1];
        const int row = static_cast<int>(i) + 1;
        const End end = endOf(a, row);
        JointCheck j;
        j.Row = row;
        j.GapMillimetres = std::hypot(b.StartX - end.X, b.StartY - end.Y) * 1000;
        j.KinkSeconds = std::remainder(b.StartAzimuth - end.Azimuth, 360.0) * 3600;
        j.ChainageMillimetres = (b.StartChainage - a.EndChainage) * 1000;
        // A straight's radius is 0 on both ends whatever its turn side says.
        j.EndRadius = a.EndRadius == 0 ? 0 : signedRadius(a.EndRadius, a);
        j.StartRadius = b.StartRadius == 0 ? 0 : signedRadius(b.StartRadius, b);
        j.CurvatureChanges = j.EndRadius != j.StartRadius;
        j.GapMarked = !(j.GapMillimetres <= tolerances.GapMillimetres);
        j.KinkMarked = !(std::fabs(j.KinkSeconds) <= tolerances.KinkSeconds);
        j.ChainageMarked = !(std::fabs(j.ChainageMillimetres) <= tolerances.GapMillimetres);
        // A straight meeting an arc, or a spiral ending at an infinite radius meeting one that starts at a
        // finite one, is designed that way; two curved ends of different radii are a typing error.
        j.CurvatureMarked = j.EndRadius != 0 && j.StartRadius != 0 &&
                            !(std::fabs(j.EndRadius - j.StartRadius) <= tolerances.RadiusMetres);
        joints.push_back(j);
    }
    return joints;
}

bool AllJointsHold(const std::vector<JointCheck>& joints) {
    return std::none_of(joints.begin(), joints.end(), [](const JointCheck& j) { return j.Marked(); });
}

}  // namespace ferolin
