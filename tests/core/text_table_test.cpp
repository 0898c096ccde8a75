/*
 * Checks TextTable sizing, bounds checks and comparison.
 */
#include "core/text_table.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace ferolin {
namespace {

// Asking for zero rows still gives one row, and shrinking to zero keeps the first row's cells.
TEST(TextTable, KeepsAtLeastOneRowAndEmptyNewCells) {
    TextTable t(0, 3);
    EXPECT_EQ(t.rowCount(), 1);
    t.setCell(0, 2, "head");
    t.setRowCount(3);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.cell(0, 2), "head");
    EXPECT_EQ(t.cell(2, 1), "");
    t.appendRow();
    EXPECT_EQ(t.rowCount(), 4);
    t.setRowCount(0);
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.cell(0, 2), "head");
}

// Both reading and writing throw std::out_of_range for a row or column past the end or below zero.
TEST(TextTable, RejectsCellsOutsideTheTable) {
    TextTable t(2, 2);
    EXPECT_THROW((void)t.cell(2, 0), std::out_of_range);
    EXPECT_THROW((void)t.cell(0, -1), std::out_of_range);
    EXPECT_THROW(t.setCell(0, 2, "x"), std::out_of_range);
}

// A single space differs from an empty cell, and tables of different sizes are never equal.
TEST(TextTable, ComparesCellForCell) {
    TextTable a(2, 2), b(2, 2);
    EXPECT_EQ(a, b);
    b.setCell(1, 1, " ");
    EXPECT_NE(a, b);
    TextTable c(3, 2);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace ferolin
