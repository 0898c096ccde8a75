#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alignment/batch.h"
#include "workbook/formula.h"
#include "workbook/sheet.h"

namespace ferolin::workbook {
namespace {

struct FormulaCase {
    const char* formula;  // typed into C1, with A1 and A2 set as below
    const char* a1;       // typed into A1 ("" leaves it empty)
    const char* a2;       // typed into A2
    SheetValue expected;
};

void PrintTo(const FormulaCase& c, std::ostream* out) { *out << c.formula << " with A1=" << c.a1 << " A2=" << c.a2; }

class FormulaCases : public testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaCases, GiveTheirValue) {
    const FormulaCase& c = GetParam();
    Sheet sheet;
    sheet.type({1, 1}, c.a1);
    sheet.type({2, 1}, c.a2);
    sheet.type({1, 3}, c.formula);
    EXPECT_EQ(sheet.value({1, 3}), c.expected);
}

const SheetValue kValue = SheetValue::Error(kValueError);

INSTANTIATE_TEST_SUITE_P(
    Evaluator, FormulaCases,
    testing::Values(
        // The station label of the batch output, on the chainage in A2.
        FormulaCase{kStationLabelFormula.data(), "", "0", SheetValue::Text("K0+0")},
        FormulaCase{kStationLabelFormula.data(), "", "1234.5", SheetValue::Text("K1+234.5")},
        FormulaCase{kStationLabelFormula.data(), "", "357.14", SheetValue::Text("K0+357.14")},
        FormulaCase{kStationLabelFormula.data(), "", "20000", SheetValue::Text("K20+0")},
        // The subtraction leaves 234.55999999999995; the text has the 15 digits a cell shows.
        FormulaCase{kStationLabelFormula.data(), "", "1234.56", SheetValue::Text("K1+234.56")},
        FormulaCase{kStationLabelFormula.data(), "", "", SheetValue::Text("K0+0")},
        FormulaCase{kStationLabelFormula.data(), "", "abc", kValue},
        // A text that holds a number counts as the number, as in spreadsheets.
        FormulaCase{"=A1*2", "'21", "", SheetValue::Number(42)},
        // Operators, precedence, unary minus (binding tighter than ^), percent.
        FormulaCase{"=1+2*3-4/2", "", "", SheetValue::Number(5)},
        FormulaCase{"=(1+2)*3", "", "", SheetValue::Number(9)},
        FormulaCase{"=-2^2", "", "", SheetValue::Number(4)},
        FormulaCase{"=2^3^2", "", "", SheetValue::Number(64)},
        FormulaCase{"=--A1", "5", "", SheetValue::Number(5)},
        FormulaCase{"=50%*A1", "8", "", SheetValue::Number(4)},
        FormulaCase{"= 1.5e2 + .5 ", "", "", SheetValue::Number(150.5)},
        // Empty cells: 0 in arithmetic, "" in texts, 0 as a whole result.
        FormulaCase{"=A1", "", "", SheetValue::Number(0)},
        FormulaCase{"=A1+1", "", "", SheetValue::Number(1)},
        FormulaCase{"=\"[\"&A1&\"]\"", "", "", SheetValue::Text("[]")},
        FormulaCase{"=A1&A2", "1.50", "abc", SheetValue::Text("1.5abc")},
        FormulaCase{"=\"say \"\"hi\"\"\"", "", "", SheetValue::Text("say \"hi\"")},
        // Text cells in arithmetic.
        FormulaCase{"=A1+1", "abc", "", kValue},
        FormulaCase{"=-A1", "abc", "", kValue},
        // Errors and how they travel.
        FormulaCase{"=1/0", "", "", SheetValue::Error(kDivZeroError)},
        FormulaCase{"=A1/A2", "1", "", SheetValue::Error(kDivZeroError)},
        FormulaCase{"=A1&\"x\"", "=1/0", "", SheetValue::Error(kDivZeroError)},
        FormulaCase{"=10^400", "", "", SheetValue::Error(kNumError)},
        FormulaCase{"=HLOOKUP(1,A1:A2,1)", "", "", SheetValue::Error(kNameError)},
        FormulaCase{"=Sheet2!A1", "", "", SheetValue::Error(kRefError)},
        FormulaCase{"='其他 表'!A1+1", "", "", SheetValue::Error(kRefError)},
        FormulaCase{"=#N/A", "", "", SheetValue::Error("#N/A")},
        FormulaCase{"=A1:A2", "1", "2", kValue},
        // Functions.
        FormulaCase{"=INT(-2.5)", "", "", SheetValue::Number(-3)},
        FormulaCase{"=int(A1)", "7.9", "", SheetValue::Number(7)},
        FormulaCase{"=ABS(-A1)", "3", "", SheetValue::Number(3)},
        FormulaCase{"=ROUND(2.345,2)", "", "", SheetValue::Number(2.35)},
        FormulaCase{"=ROUND(-2.5,0)", "", "", SheetValue::Number(-3)},
        FormulaCase{"=ROUND(1234.5,-2)", "", "", SheetValue::Number(1200)},
        FormulaCase{"=TEXT(A1,\"@\")", "404424.426", "", SheetValue::Text("404424.426")},
        FormulaCase{"=TEXT(A1,\"0.000\")", "2.5", "", SheetValue::Text("2.500")},
        FormulaCase{"=TEXT(A1,\"0\")", "2.5", "", SheetValue::Text("3")},
        FormulaCase{"=TEXT(A1,\"yyyy\")", "2.5", "", kValue},
        FormulaCase{"=SUM(A1:A2)", "1.5", "2", SheetValue::Number(3.5)},
        FormulaCase{"=SUM(A1:B9,10)", "1", "text", SheetValue::Number(11)},
        FormulaCase{"=SUM($A$1,A2)", "1", "2", SheetValue::Number(3)},
        FormulaCase{"=SUM(A1:A2)", "1", "=1/0", SheetValue::Error(kDivZeroError)},
        // Comparisons and booleans.
        FormulaCase{"=A1>A2", "3", "2", SheetValue::Boolean(true)},
        FormulaCase{"=A1=\"ABC\"", "abc", "", SheetValue::Boolean(true)},
        FormulaCase{"=TRUE+1", "", "", SheetValue::Number(2)},
        FormulaCase{"=A1<>0", "", "", SheetValue::Boolean(false)}));

// The workbook and the core agree on the label for chainages the batch writes.
TEST(Formula, StationLabelFormulaAgreesWithTheCore) {
    Sheet sheet;
    sheet.type({1, 10}, kStationLabelFormula);
    for (const double chainage : {0.0, 10.0, 357.14, 999.999, 1000.0, 1234.5, 5432.1, 123456.789}) {
        sheet.setValue({2, 1}, SheetValue::Number(chainage));
        EXPECT_EQ(sheet.value({1, 10}).text, StationLabel(chainage)) << chainage;
    }
}

TEST(Formula, SyntaxErrorsAreRefusedAndLeaveTheCell) {
    for (const char* bad : {"=", "=1+", "=(1", "=1)", "=\"abc", "=SUM()", "=INT(1,2)", "=ROUND(1)", "=1 2",
                            "=A1:", "=#FOO", "=@", "=1..2"}) {
        Sheet sheet;
        sheet.type({1, 1}, "5");
        EXPECT_THROW(sheet.type({1, 1}, bad), FormulaSyntaxError) << bad;
        EXPECT_EQ(sheet.value({1, 1}), SheetValue::Number(5)) << bad;
    }
}

TEST(Formula, DeepNestingIsRefusedNotOverflowingTheStack) {
    Sheet sheet;
    EXPECT_THROW(sheet.type({1, 1}, "=" + std::string(5000, '(') + "1" + std::string(5000, ')')),
                 FormulaSyntaxError);
    EXPECT_THROW(sheet.type({1, 1}, "=" + std::string(5000, '-') + "1"), FormulaSyntaxError);
    std::string longSum = "=1";
    for (int i = 0; i < 2000; ++i) longSum += "+1";
    sheet.type({1, 1}, longSum);
    EXPECT_EQ(sheet.value({1, 1}), SheetValue::Number(2001));
}

TEST(Formula, ReferencesNameTheCellsRead) {
    const Formula f = Formula::Parse("A1+SUM(B2:C3)+$D$4&Sheet2!E5");
    ASSERT_EQ(f.references().size(), 3u);
    EXPECT_EQ(f.references()[0], (CellRange{{1, 1}, {1, 1}}));
    EXPECT_EQ(f.references()[1], (CellRange{{2, 2}, {3, 3}}));
    EXPECT_EQ(f.references()[2], (CellRange{{4, 4}, {4, 4}}));
    EXPECT_FALSE(f.isFullySupported());
}

}  // namespace
}  // namespace ferolin::workbook
