/*
 * Checks the profile's elevation rows, the vertical-curve parameters and their labels, and the
 * grade rows against hand-worked numbers from the example profile table. Each row is a pair of
 * texts, chainage then elevation. A profile row that cannot be computed keeps its chainage, leaves
 * the elevation empty and sets its failed flag. The curve and grade functions throw
 * ArithmeticError instead.
 */
#include "core/profile/elevation_batch.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/profile/example_profile.h"

namespace ferolin {
namespace {

// Grades are given in percent and stored as fractions, so 5 becomes 0.05; each PVI field is set on
// a default Pvi.
Pvi Pvi(double chainage, double elevation, double gradeBeforePercent, double gradeAfterPercent, double radius) {
    Pvi p;
    p.GradeBefore = gradeBeforePercent * 0.01;
    p.GradeAfter = gradeAfterPercent * 0.01;
    p.Radius = radius;
    p.PviChainage = chainage;
    p.PviElevation = elevation;
    return p;
}

TEST(ElevationBatch, ProfileRowsLeaveAFailedElevationEmpty) {
    const Profile example(ExampleProfileTable());
    EXPECT_EQ(ProfileRowAt(example, 2000).cells, (ElevationCells{"2000", "376.18"}));
    EXPECT_EQ(ProfileRowAt(example, 6000).cells, (ElevationCells{"6000", "396.43"}));
    EXPECT_FALSE(ProfileRowAt(example, 3100).failed);

    TextTable broken = ExampleProfileTable();
    // Letters in one cell of a copy make the row at 3100 fail, yet its chainage text is still
    // written.
    broken.setCell(3, 3, "abc");
    const ProfileBatchRow failed = ProfileRowAt(Profile(broken), 3100);
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.cells, (ElevationCells{"3100", ""}));

    // A radius of 0 makes a sharp break: the following grade wins at the PVI, no curve is evaluated.
    TextTable zero = ExampleProfileTable();
    zero.setCell(1, 3, "0");
    EXPECT_EQ(ProfileRowAt(Profile(zero), 3030).cells, (ElevationCells{"3030", "427.68"}));
    EXPECT_FALSE(ProfileRowAt(Profile(zero), 3030).failed);
    // Beyond the sentinels there is no segment: 0 without a failure.
    EXPECT_EQ(ProfileRowAt(example, 2e10).cells[1], "0");
    EXPECT_EQ(ElevationHeaders(), (ElevationCells{"里程", "高程"}));
}

TEST(ElevationBatch, TheExampleCurveAndItsParameters) {
    // Worked numbers: ω = 0.05 - (-0.04) = 0.09, L = 2000 × 0.09 = 180, T = 90, E = 90² / (2 ×
    // 2000) = 2.025, and the curve runs from 3030 - 90 to 3030 + 90.
    const Pvi crest = Pvi(3030, 427.68, 5, -4, 2000);
    const CurveParameterTexts texts = CurveParameterLabels(ComputeCurveParameters(crest));
    EXPECT_EQ(texts.Type, "ω=0.09  凸形曲线");
    EXPECT_EQ(texts.Length, "L=180");
    EXPECT_EQ(texts.Tangent, "T=90");
    EXPECT_EQ(texts.External, "E=2.025");
    EXPECT_EQ(texts.Range, "曲线起止：2940---3120");

    // At the curve's start the elevation is still on the tangent, 427.68 - 90 × 0.05 = 423.18; at
    // the PVI it is 427.68 - E = 425.655.
    const std::pair<double, const char*> rows[] = {
        {2940, "423.18"}, {2950, "423.655"}, {3000, "425.28"}, {3030, "425.655"}, {3120, "424.08"}};
    for (const auto& [x, z] : rows) EXPECT_EQ(CurveRowAt(crest, x)[1], z) << x;
    EXPECT_EQ(PointElevationMessage(CurveRowAt(crest, 3000)), "里程：3000 高程为：425.28");

    // Equal grades: a sag of length 0.
    const CurveParameterTexts flat = CurveParameterLabels(ComputeCurveParameters(Pvi(3030, 427.68, 3, 3, 2000)));
    EXPECT_EQ(flat.Type, "ω=0  凹形曲线");
    EXPECT_EQ(flat.Length, "L=0");
    EXPECT_EQ(flat.External, "E=0");
    EXPECT_EQ(flat.Range, "曲线起止：3030---3030");
    // A negative radius keeps the length and turns the external distance.
    EXPECT_EQ(CurveParameterLabels(ComputeCurveParameters(Pvi(3030, 427.68, 5, -4, -2000))).External, "E=-2.025");
}

TEST(ElevationBatch, FailuresAreArithmeticErrors) {
    // A zero radius and one near the largest double both throw, from the parameters and from a
    // curve row alike.
    EXPECT_THROW((void)ComputeCurveParameters(Pvi(3030, 427.68, 5, -4, 0)), ArithmeticError);
    EXPECT_THROW((void)ComputeCurveParameters(Pvi(3030, 427.68, 5, -4, 1e308)), ArithmeticError);
    EXPECT_THROW((void)CurveRowAt(Pvi(3030, 427.68, 5, -4, 0), 3030), ArithmeticError);
    // The grade row is elevation plus grade times distance: 427.68 + 0.05 × 10 = 428.18. With
    // grade and chainage both 1e300 the product overflows, and the call throws.
    EXPECT_THROW((void)GradeRowAt(0, 0, 1e300, 1e300), ArithmeticError);
    EXPECT_EQ(GradeRowAt(3030, 427.68, 0.05, 3040), (ElevationCells{"3040", "428.18"}));
    EXPECT_EQ(GradeRowAt(3030, 427.68, 0.05, 4030)[1], "477.68");
    EXPECT_EQ(GradeRowAt(3030, 427.68, 0.05, 3100)[1], "431.18");
}

}  // namespace
}  // namespace ferolin
