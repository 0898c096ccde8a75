// A zero-length element (start and end chainage equal) in a table: the element for a chainage in the
// compiled lookup (the windows keep their own rule, under which such an element fails).
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/element_table.h"
#include "core/fast/compiled_alignment.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

// Straights east along X = 0, and zero-length elements whose start points lie off the line, so a
// point taken from one of them shows.
const Element kA{"", 0, 100, 0, 0, 90, "无", 0, 0};
const Element kB{"", 100, 200, 0, 100, 90, "无", 0, 0};
const Element kZeroAt100{"", 100, 100, 5, 100, 90, "无", 0, 0};
const Element kZeroAt200{"", 200, 200, 7, 200, 45, "无", 0, 0};
const Element kZeroAlone{"", 300, 300, 9, 300, 30, "右", 500, 500};

struct Expected {
    double chainage;
    int index;  // 0: none
    double x, y, azimuth;
};

struct Table {
    const char* what;
    ElementList elements;
    std::vector<Expected> expected;
};

TEST(ZeroLengthElement, IsChosenOnlyWhereNoOtherElementHoldsTheChainageAndGivesItsStartPoint) {
    const Table tables[] = {
        {"in order (the compiled lookup searches)",
         {kA, kZeroAt100, kB, kZeroAt200, kZeroAlone},
         {{50, 1, 0, 50, 90},
          {100, 3, 0, 100, 90},  // touching elements: the later one, as always
          {200, 3, 0, 200, 90},  // the end of B, not the later zero-length element
          {250, 0, 0, 0, 0},
          {300, 5, 9, 300, 30}}},
        {"out of order (every element is looked at)",
         {kB, kA, kZeroAt100, kZeroAlone, kZeroAt200},
         {{100, 2, 0, 100, 90}, {200, 1, 0, 200, 90}, {300, 4, 9, 300, 30}}},
        {"two zero-length elements where an element ends",
         {kA, kZeroAt100, Element{"", 100, 100, 6, 100, 80, "无", 0, 0}},
         {{100, 1, 0, 100, 90}, {0, 1, 0, 0, 90}}},
        {"only zero-length elements at a chainage: the last of them",
         {kZeroAlone, Element{"", 300, 300, 8, 300, 20, "无", 0, 0}},
         {{300, 2, 8, 300, 20}}},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.what);
        const CompiledAlignment compiled(table.elements);
        for (const auto& e : table.expected) {
            SCOPED_TRACE(e.chainage);
            EXPECT_EQ(compiled.elementIndexAt(e.chainage), e.index);
            test::RecordingReport report;
            std::optional<StationPoint> p;
            try {
                p = compiled.PointAt(e.chainage, report);
            } catch (const Error& error) {
                ADD_FAILURE() << error.what();
                continue;
            }
            if (e.index == 0) {
                EXPECT_FALSE(p);
                continue;
            }
            ASSERT_TRUE(p);
            EXPECT_NEAR(p->X, e.x, 1e-9);
            EXPECT_NEAR(p->Y, e.y, 1e-9);
            EXPECT_NEAR(p->Azimuth, e.azimuth, 1e-9);
            EXPECT_EQ(p->Chainage, e.chainage);
        }
    }
}

}  // namespace
}  // namespace ferolin
