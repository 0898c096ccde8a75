#include "core/alignment/joint_check.h"

#include <gtest/gtest.h>

#include <string>

#include "core/alignment/example_alignment.h"
#include "core/alignment/intersection_points.h"
#include "core/numbers.h"

namespace ferolin {
namespace {

TEST(JointCheck, TheExampleTablePasses) {
    const auto joints = CheckJoints(ReadElements(ExampleElementTable()));
    ASSERT_EQ(joints.size(), 4u);
    EXPECT_TRUE(AllJointsHold(joints));
    // The arc's end carries the table's largest rounding, about 1.46 mm.
    EXPECT_NEAR(joints[2].GapMillimetres, 1.46, 0.01);
    for (const auto& j : joints) EXPECT_EQ(j.ChainageMillimetres, 0) << j.Row;
    // The spiral ending at an infinite radius meets the incomplete spiral starting at 800 (left): the
    // curvature changes, by design, and is shown but not marked.
    EXPECT_TRUE(joints[3].CurvatureChanges);
    EXPECT_EQ(joints[3].EndRadius, 0);
    EXPECT_EQ(joints[3].StartRadius, -800);
    EXPECT_FALSE(joints[3].CurvatureMarked);
    EXPECT_FALSE(joints[1].CurvatureChanges);  // spiral to 260 meets the arc of 260
}

// A start coordinate typed 1 cm wrong breaks the joint before it and the one after it, and no other.
TEST(JointCheck, MarksACentimetreTypedWrong) {
    TextTable t = ExampleElementTable();
    t.setCell(3, 3, "404490.856");  // the arc's start X, 404490.846 in the example
    const auto joints = CheckJoints(ReadElements(t));
    ASSERT_EQ(joints.size(), 4u);
    EXPECT_FALSE(joints[0].Marked());
    EXPECT_TRUE(joints[1].GapMarked);
    EXPECT_NEAR(joints[1].GapMillimetres, 10, 1.5);
    EXPECT_TRUE(joints[2].GapMarked);
    EXPECT_NEAR(joints[2].GapMillimetres, 10, 2.5);
    EXPECT_FALSE(joints[3].Marked());
    EXPECT_FALSE(AllJointsHold(joints));
}

struct Typo {
    const char* what;
    int row, column;
    const char* text;
    int joint;  // index of the joint marked
    bool JointCheck::*mark;
};

void PrintTo(const Typo& c, std::ostream* os) { *os << c.what; }

class TypedError : public testing::TestWithParam<Typo> {};

TEST_P(TypedError, IsMarkedWhereItIs) {
    const Typo& c = GetParam();
    TextTable t = ExampleElementTable();
    t.setCell(c.row, c.column, c.text);
    const auto joints = CheckJoints(ReadElements(t));
    EXPECT_TRUE(joints[static_cast<std::size_t>(c.joint)].*c.mark) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    JointCheck, TypedError,
    testing::Values(Typo{"spiral ending at 260 meets an arc of 250", 3, 7, "250", 1, &JointCheck::CurvatureMarked},
                    Typo{"arc turning the other way", 3, 6, "左", 1, &JointCheck::CurvatureMarked},
                    Typo{"start azimuth 2 seconds off", 4, 5, "80.473", 2, &JointCheck::KinkMarked},
                    Typo{"start chainage 5 mm on", 4, 1, "203.76", 2, &JointCheck::ChainageMarked}));

TEST(JointCheck, TolerancesAreOptions) {
    const ElementList elements = ReadElements(ExampleElementTable());
    JointTolerances strict;
    strict.GapMillimetres = 1;
    const auto joints = CheckJoints(elements, strict);
    EXPECT_TRUE(joints[2].GapMarked);  // the 1.46 mm of the arc's end
    EXPECT_FALSE(AllJointsHold(joints));
}

// A kink of exactly the tolerance holds; the least beyond it is marked. Two straights whose azimuths differ by
// a binary-exact fraction of a degree, so the kink is exactly its value in seconds (0.5° = 1800″), also across
// north. The example's straight meets its spiral at exactly the same azimuth, which a tolerance of 0 accepts.
TEST(JointCheck, AKinkOfExactlyTheToleranceHolds) {
    struct Case {
        const char* before;
        const char* after;
        double toleranceSeconds;
        double kinkSeconds;  // by hand
        bool marked;
    };
    const Case cases[] = {
        {"30", "30", 0, 0, false},
        {"30", "30.25", 0, 900, true},
        {"0", "0.5", 1800, 1800, false},
        {"0.5", "0", 1800, -1800, false},
        {"359.75", "0.25", 1800, 1800, false},
        {"0.25", "359.75", 1800, -1800, false},
        {"0", "0.5", 1799.999, 1800, true},
        {"359.75", "0.25", 1799.999, 1800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after + ", tolerance " + std::to_string(c.toleranceSeconds));
        TextTable t = TableWithRows(ElementHeaders(), {{"直线1", "0", "100", "0", "0", "", "无", "0", "0"},
                                                       {"直线2", "100", "200", "100", "0", "", "无", "0", "0"}});
        t.setCell(1, 5, c.before);
        t.setCell(2, 5, c.after);
        JointTolerances tolerances{1e6, c.toleranceSeconds, 1};
        const auto joints = CheckJoints(ReadElements(t), tolerances);
        ASSERT_EQ(joints.size(), 1u);
        EXPECT_EQ(joints[0].KinkSeconds, c.kinkSeconds);
        EXPECT_EQ(joints[0].KinkMarked, c.marked);
    }
    JointTolerances noKink{10, 0, 1};
    const auto example = CheckJoints(ReadElements(ExampleElementTable()), noKink);
    ASSERT_EQ(example.size(), 4u);
    EXPECT_EQ(example[0].KinkSeconds, 0);
    EXPECT_FALSE(example[0].Marked());
    EXPECT_TRUE(example[1].KinkMarked && example[2].KinkMarked && example[3].KinkMarked);
}

// A table generated from JDs holds to far below the tolerances, and a radius changed inside a curve is found.
TEST(JointCheck, GeneratedTableHoldsAndAChangedRadiusIsFound) {
    const IntersectionTable points = {{"QD", 0, 0}, {"JD1", 400, 0, 260, 50, 60}, {"ZD", 700, 300}};
    TextTable t = ElementTableFromIntersections(points, 0);
    JointTolerances tight{0.001, 0.001, 0.001};
    EXPECT_TRUE(AllJointsHold(CheckJoints(ReadElements(t), tight)));
    t.setCell(3, 7, "260.5");  // the arc's start radius
    t.setCell(3, 8, "260.5");
    const auto joints = CheckJoints(ReadElements(t));
    EXPECT_TRUE(joints[1].CurvatureMarked);
    EXPECT_TRUE(joints[2].CurvatureMarked);
    EXPECT_FALSE(joints[0].CurvatureMarked);  // straight to spiral
}

}  // namespace
}  // namespace ferolin
