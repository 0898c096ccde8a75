/*
 * Tests the workbook formula evaluator through a Sheet. Formulas are typed into cells, and the
 * value read back is compared with a SheetValue. Two parameterised fixtures cover most cases with
 * one body each. FormulaCases fills A1 and A2 before typing the formula into C1. TableFormulaCases
 * builds a fixed five-row table and types into H6. Further tests check that a rejected formula
 * leaves the cell as it was, that deep nesting is refused, which ranges a parsed Formula reports,
 * and that the batch's station label formula matches the core's text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/alignment/batch.h"
#include "workbook/formula.h"
#include "workbook/sheet.h"

namespace ferolin::workbook {
namespace {

// Cells are addressed as {row, column}, so A1 is {1, 1}, A2 is {2, 1} and C1 is {1, 3}. expected
// is compared as a whole SheetValue, so the kind (number, text, boolean or error) must match as
// well as the content.
struct FormulaCase {
    const char* formula;  // typed into C1, with A1 and A2 set as below
    const char* a1;       // typed into A1 ("" leaves it empty)
    const char* a2;       // typed into A2
    SheetValue expected;
};

// googletest finds this overload by argument-dependent lookup and uses it to name a failing
// parameter by its formula and inputs.
void PrintTo(const FormulaCase& c, std::ostream* out) { *out << c.formula << " with A1=" << c.a1 << " A2=" << c.a2; }

class FormulaCases : public testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaCases, GiveTheirValue) {
    const FormulaCase& c = GetParam();
    Sheet sheet;
    // Both inputs are typed even when empty, so A1 and A2 go through the same typing path as the
    // formula.
    sheet.type({1, 1}, c.a1);
    sheet.type({2, 1}, c.a2);
    sheet.type({1, 3}, c.formula);
    EXPECT_EQ(sheet.value({1, 3}), c.expected);
}

// Shared expected value for the many cases that end in a value error.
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
        FormulaCase{"=(1+2)*3", "", "", SheetValue::Number(9)}, FormulaCase{"=-2^2", "", "", SheetValue::Number(4)},
        FormulaCase{"=2^3^2", "", "", SheetValue::Number(64)}, FormulaCase{"=--A1", "5", "", SheetValue::Number(5)},
        FormulaCase{"=50%*A1", "8", "", SheetValue::Number(4)},
        FormulaCase{"= 1.5e2 + .5 ", "", "", SheetValue::Number(150.5)},
        // Empty cells: 0 in arithmetic, "" in texts, 0 as a whole result.
        FormulaCase{"=A1", "", "", SheetValue::Number(0)}, FormulaCase{"=A1+1", "", "", SheetValue::Number(1)},
        FormulaCase{"=\"[\"&A1&\"]\"", "", "", SheetValue::Text("[]")},
        FormulaCase{"=A1&A2", "1.50", "abc", SheetValue::Text("1.5abc")},
        FormulaCase{"=\"say \"\"hi\"\"\"", "", "", SheetValue::Text("say \"hi\"")},
        // Text cells in arithmetic.
        FormulaCase{"=A1+1", "abc", "", kValue}, FormulaCase{"=-A1", "abc", "", kValue},
        // Errors and how they travel.
        FormulaCase{"=1/0", "", "", SheetValue::Error(kDivZeroError)},
        FormulaCase{"=A1/A2", "1", "", SheetValue::Error(kDivZeroError)},
        FormulaCase{"=A1&\"x\"", "=1/0", "", SheetValue::Error(kDivZeroError)},
        FormulaCase{"=10^400", "", "", SheetValue::Error(kNumError)},
        FormulaCase{"=HLOOKUP(1,A1:A2,1)", "", "", SheetValue::Error(kNameError)},
        // A sheet on its own has no other sheets to read.
        FormulaCase{"=Sheet2!A1", "", "", SheetValue::Error(kRefError)},
        FormulaCase{"='其他 表'!A1+1", "", "", SheetValue::Error(kRefError)},
        FormulaCase{"=#N/A", "", "", SheetValue::Error("#N/A")}, FormulaCase{"=A1:A2", "1", "2", kValue},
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

// Shorthands for the division and number errors used by the remaining suites.
const SheetValue kDivZero = SheetValue::Error(kDivZeroError);
const SheetValue kNum = SheetValue::Error(kNumError);

// IF with two arguments gives FALSE when the test fails. In =IF(A1,A2,0)&"|" the empty A2 joins as
// "", giving "|". IFERROR checks only its first argument: with A1 =SQRT(-1), =IFERROR(A1,A2)
// returns A2's division error. Inside ranges, text is skipped: OR over "x" and 0 is FALSE, and
// adding 1 makes it TRUE. A range with nothing logical or numeric in it gives the value error, and
// an error cell inside the range passes through.
INSTANTIATE_TEST_SUITE_P(
    Logical, FormulaCases,
    testing::Values(
        // IF evaluates only the branch it takes.
        FormulaCase{"=IF(A1=0,0,1/A1)", "", "", SheetValue::Number(0)},
        FormulaCase{"=IF(A1=0,0,1/A1)", "4", "", SheetValue::Number(0.25)},
        FormulaCase{"=IF(A1,1/0,A2)", "0", "x", SheetValue::Text("x")},
        FormulaCase{"=IF(A1>1,\"big\")", "0", "", SheetValue::Boolean(false)},
        FormulaCase{"=IF(A1>1,\"big\")", "2", "", SheetValue::Text("big")},
        FormulaCase{"=IF(A1,\"y\",\"n\")", "abc", "", kValue}, FormulaCase{"=IF(A1,\"y\",\"n\")", "=1/0", "", kDivZero},
        FormulaCase{"=IF(A1,\"y\",\"n\")", "", "", SheetValue::Text("n")},
        FormulaCase{"=IF(A1,A2,0)&\"|\"", "1", "", SheetValue::Text("|")},
        FormulaCase{"=IFERROR(1/A1,\"none\")", "", "", SheetValue::Text("none")},
        FormulaCase{"=IFERROR(A1*2,1/0)", "3", "", SheetValue::Number(6)},
        FormulaCase{"=IFERROR(A1,A2)", "=SQRT(-1)", "=1/0", kDivZero},
        FormulaCase{"=AND(A1>0,A2<0)", "1", "-1", SheetValue::Boolean(true)},
        FormulaCase{"=AND(A1>0,A2)", "1", "0", SheetValue::Boolean(false)},
        FormulaCase{"=OR(A1:A2)", "x", "0", SheetValue::Boolean(false)},
        FormulaCase{"=OR(A1:A2,1)", "x", "0", SheetValue::Boolean(true)}, FormulaCase{"=AND(A1:A2)", "x", "", kValue},
        FormulaCase{"=OR(A1:B9)", "", "", kValue}, FormulaCase{"=AND(A1:A2)", "TRUE", "=1/0", kDivZero},
        FormulaCase{"=AND(\"x\")", "", "", kValue}, FormulaCase{"=NOT(A1)", "0", "", SheetValue::Boolean(true)},
        FormulaCase{"=NOT(A1)", "abc", "", kValue}));

// MOD takes the divisor's sign: MOD(-3,2) = 1 and MOD(3,-2) = -1. ATAN2(-1,-1) is -135 degrees,
// and ATAN2(0,0) is a division error. 0.1 * 3 is slightly above 0.3 in binary, yet ROUNDUP(…,1)
// gives 0.3 and not 0.4. ROUNDUP(0.5,-1) rounds away from zero to the next ten, 10.
// ROUNDDOWN(1234.5,-5) truncates to 0. POWER(0,-1) is a division error, and POWER(-8,0.5) has no
// real result.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormulaCases,
    testing::Values(FormulaCase{"=SQRT(A1)", "16", "", SheetValue::Number(4)}, FormulaCase{"=SQRT(A1)", "-1", "", kNum},
                    FormulaCase{"=PI()", "", "", SheetValue::Number(3.141592653589793)},
                    FormulaCase{"=SIN(PI()/2)+COS(0)+TAN(0)", "", "", SheetValue::Number(2)},
                    FormulaCase{"=ATAN(1)*4", "", "", SheetValue::Number(3.141592653589793)},
                    FormulaCase{"=ASIN(A1)", "1.0001", "", kNum}, FormulaCase{"=ACOS(A1)", "-2", "", kNum},
                    FormulaCase{"=ACOS(A1)", "1", "", SheetValue::Number(0)},
                    // ATAN2 takes x first: ATAN2(x, y) is the angle of the point (x, y).
                    FormulaCase{"=ATAN2(A1,A2)", "1", "0", SheetValue::Number(0)},
                    FormulaCase{"=ATAN2(A1,A2)", "0", "1", SheetValue::Number(1.5707963267948966)},
                    FormulaCase{"=ATAN2(A1,A2)", "-1", "0", SheetValue::Number(3.141592653589793)},
                    FormulaCase{"=ATAN2(A1,A2)", "0", "0", kDivZero},
                    FormulaCase{"=ROUND(DEGREES(ATAN2(A1,A2)),9)", "-1", "-1", SheetValue::Number(-135)},
                    FormulaCase{"=ROUND(RADIANS(A1)*2,12)", "90", "", SheetValue::Number(3.14159265359)},
                    FormulaCase{"=MOD(A1,A2)", "-3", "2", SheetValue::Number(1)},
                    FormulaCase{"=MOD(A1,A2)", "3", "-2", SheetValue::Number(-1)},
                    FormulaCase{"=MOD(A1,A2)", "7.5", "2", SheetValue::Number(1.5)},
                    FormulaCase{"=MOD(A1,A2)", "-4", "2", SheetValue::Number(0)},
                    FormulaCase{"=MOD(A1,A2)", "1", "", kDivZero},
                    FormulaCase{"=POWER(A1,A2)", "2", "10", SheetValue::Number(1024)},
                    FormulaCase{"=POWER(A1,A2)", "0", "-1", kDivZero}, FormulaCase{"=POWER(A1,A2)", "-8", "0.5", kNum},
                    // Directed rounding decides on the digits a cell shows, not on the binary's excess digits.
                    FormulaCase{"=ROUNDUP(A1,0)", "2.1", "", SheetValue::Number(3)},
                    FormulaCase{"=ROUNDUP(A1,0)", "-2.1", "", SheetValue::Number(-3)},
                    FormulaCase{"=ROUNDUP(A1,0)", "2", "", SheetValue::Number(2)},
                    FormulaCase{"=ROUNDUP(A1*A1,2)", "1.1", "", SheetValue::Number(1.21)},
                    FormulaCase{"=ROUNDUP(A1*3,1)", "0.1", "", SheetValue::Number(0.3)},
                    FormulaCase{"=ROUNDUP(A1,A2)", "3.14159", "3", SheetValue::Number(3.142)},
                    FormulaCase{"=ROUNDUP(A1,A2)", "1234.5", "-2", SheetValue::Number(1300)},
                    FormulaCase{"=ROUNDUP(A1,A2)", "0.5", "-1", SheetValue::Number(10)},
                    FormulaCase{"=ROUNDDOWN(A1,2)", "4.35", "", SheetValue::Number(4.35)},
                    FormulaCase{"=ROUNDDOWN(A1,2)", "1.005", "", SheetValue::Number(1)},
                    FormulaCase{"=ROUNDDOWN(A1,0)", "-2.9", "", SheetValue::Number(-2)},
                    FormulaCase{"=ROUNDDOWN(A1,A2)", "1234.5", "-2", SheetValue::Number(1200)},
                    FormulaCase{"=ROUNDDOWN(A1,A2)", "1234.5", "-5", SheetValue::Number(0)},
                    FormulaCase{"=ROUNDUP(A1,A2)", "abc", "1", kValue},
                    FormulaCase{"=TRUNC(A1)", "-8.9", "", SheetValue::Number(-8)},
                    FormulaCase{"=TRUNC(A1,1)", "8.96", "", SheetValue::Number(8.9)}));

// Positions and lengths count characters from 1. MID past the end gives "", while a start of 0 or
// a negative count gives the value error. LEN of "1.50" is 3 because the typed 1.50 is held as the
// number 1.5 and shown as "1.5". CONCATENATE gives K1+234.5 for 1 and 234.50 for the same reason.
// An apostrophe-led "'-3e2" is text, yet VALUE reads it as -300. "TRUE" is not a number for VALUE.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormulaCases,
    testing::Values(
        // Characters, not bytes: a Chinese character is one.
        FormulaCase{"=LEFT(A1,2)", "测量放样", "", SheetValue::Text("测量")},
        FormulaCase{"=LEFT(A1)", "测量放样", "", SheetValue::Text("测")},
        FormulaCase{"=RIGHT(A1)", "测量放样", "", SheetValue::Text("样")},
        FormulaCase{"=RIGHT(A1,3)", "K1+中桩", "", SheetValue::Text("+中桩")},
        FormulaCase{"=MID(A1,3,2)", "道路中桩坐标", "", SheetValue::Text("中桩")},
        FormulaCase{"=MID(A1,5,100)", "道路中桩坐标", "", SheetValue::Text("坐标")},
        FormulaCase{"=MID(A1,9,1)", "道路中桩坐标", "", SheetValue::Text("")},
        FormulaCase{"=LEN(A1)", "道路中桩坐标", "", SheetValue::Number(6)},
        FormulaCase{"=LEN(A1)", "1.50", "", SheetValue::Number(3)},
        FormulaCase{"=LEN(A1)", "", "", SheetValue::Number(0)},
        FormulaCase{"=RIGHT(A1,10)&LEFT(A1,0)", "abc", "", SheetValue::Text("abc")},
        FormulaCase{"=LEFT(A1,-1)", "abc", "", kValue}, FormulaCase{"=MID(A1,0,1)", "abc", "", kValue},
        FormulaCase{"=MID(A1,1,-1)", "abc", "", kValue}, FormulaCase{"=LEFT(A1,2)", "=1/0", "", kDivZero},
        FormulaCase{"=CONCATENATE(\"K\",A1,\"+\",A2)", "1", "234.50", SheetValue::Text("K1+234.5")},
        FormulaCase{"=CONCATENATE(A1,TRUE,A2)", "", "中", SheetValue::Text("TRUE中")},
        FormulaCase{"=CONCATENATE(A1,A2)", "x", "=1/0", kDivZero},
        FormulaCase{"=VALUE(\"12.5\")+1", "", "", SheetValue::Number(13.5)},
        FormulaCase{"=VALUE(A1)", "'-3e2", "", SheetValue::Number(-300)}, FormulaCase{"=VALUE(A1)", "12m", "", kValue},
        FormulaCase{"=VALUE(A1)", "TRUE", "", kValue}));

// A small table for the lookups and the functions over ranges; the formula goes into H6.
//   A: 10 20 30 40 50         B: ten twenty thirty forty fifty
//   D: apple Banana cherry    E: 50 40 30 20 10 (descending)
//   F: "abc" TRUE (empty) 5 =1/0
struct TableCase {
    // Typed into H6 ({6, 8}), which lies outside every range the cases read, so no formula reads
    // its own cell.
    const char* formula;
    SheetValue expected;
};

// Names a failing parameter by its formula alone, since the table is the same for every case.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.formula; }

class TableFormulaCases : public testing::TestWithParam<TableCase> {};

TEST_P(TableFormulaCases, GiveTheirValue) {
    Sheet sheet;
    const char* const b[] = {"ten", "twenty", "thirty", "forty", "fifty"};
    for (int row = 1; row <= 5; ++row) {
        // Column A is set as numbers 10 to 50 directly through setValue, without going through
        // typing.
        sheet.setValue({row, 1}, SheetValue::Number(10 * row));
        sheet.type({row, 2}, b[row - 1]);
        // Column E gets 60 - 10 * row: 50, 40, 30, 20, 10. With A's 10 to 50 this makes SUM over A
        // and E 300.
        sheet.setValue({row, 5}, SheetValue::Number(60 - 10 * row));
    }
    sheet.type({1, 4}, "apple");
    sheet.type({2, 4}, "Banana");
    sheet.type({3, 4}, "cherry");
    // Column F mixes kinds: text, a typed TRUE, an empty F3, the number 5 typed into F4, and an
    // error formula in F5.
    sheet.type({1, 6}, "abc");
    sheet.type({2, 6}, "TRUE");
    sheet.type({4, 6}, "5");
    sheet.type({5, 6}, "=1/0");
    const TableCase& c = GetParam();
    sheet.type({6, 8}, c.formula);
    EXPECT_EQ(sheet.value({6, 8}), c.expected);
}

const SheetValue kNotFound = SheetValue::Error(kNaError);
const SheetValue kRef = SheetValue::Error(kRefError);

// Without a fourth argument, or with TRUE, VLOOKUP takes the largest key not above the lookup
// value: 35 finds 30's row, 99 finds fifty, and 5 is below 10, so it finds nothing. An exact match
// keeps numbers and texts apart, so "30" is not found, but it ignores case, so BANANA finds
// Banana. Column 3 of A1:C5 is the empty C3, read as 0. MATCH with -1 on the descending E picks
// the smallest value not below 35: 40, at position 2. INDEX with one number on a two-column range
// gives the reference error.
INSTANTIATE_TEST_SUITE_P(
    Lookups, TableFormulaCases,
    testing::Values(
        TableCase{"=VLOOKUP(30,A1:B5,2,FALSE)", SheetValue::Text("thirty")},
        TableCase{"=VLOOKUP(35,A1:B5,2,0)", kNotFound}, TableCase{"=VLOOKUP(\"30\",A1:B5,2,FALSE)", kNotFound},
        TableCase{"=VLOOKUP(35,A1:B5,2)", SheetValue::Text("thirty")},
        TableCase{"=VLOOKUP(35,A1:B5,2,TRUE)", SheetValue::Text("thirty")},
        TableCase{"=VLOOKUP(99,A1:B5,2)", SheetValue::Text("fifty")}, TableCase{"=VLOOKUP(5,A1:B5,2)", kNotFound},
        TableCase{"=VLOOKUP(30,A1:B5,3,FALSE)", kRef}, TableCase{"=VLOOKUP(30,A1:B5,0,FALSE)", kValue},
        TableCase{"=VLOOKUP(C1,A1:B5,2,FALSE)", kNotFound},
        TableCase{"=VLOOKUP(\"BANANA\",D1:E3,2,FALSE)", SheetValue::Number(40)},
        TableCase{"=VLOOKUP(\"b\",D1:D3,1)", SheetValue::Text("apple")},
        TableCase{"=VLOOKUP(30,A1:C5,3,FALSE)", SheetValue::Number(0)}, TableCase{"=VLOOKUP(1/0,A1:B5,2)", kDivZero},
        TableCase{"=MATCH(30,A1:A5,0)", SheetValue::Number(3)}, TableCase{"=MATCH(35,A1:A5)", SheetValue::Number(3)},
        TableCase{"=MATCH(35,A1:A5,1)", SheetValue::Number(3)}, TableCase{"=MATCH(35,E1:E5,-1)", SheetValue::Number(2)},
        TableCase{"=MATCH(60,E1:E5,-1)", kNotFound}, TableCase{"=MATCH(35,A1:A5,0)", kNotFound},
        TableCase{"=MATCH(5,A1:A5)", kNotFound}, TableCase{"=MATCH(\"CHERRY\",D1:D3,0)", SheetValue::Number(3)},
        TableCase{"=MATCH(40,A2:E2,0)", SheetValue::Number(5)},  // along a row, past an empty cell
        TableCase{"=MATCH(30,A1:B5,0)", kNotFound},              // neither a row nor a column
        TableCase{"=INDEX(A1:B5,3,2)", SheetValue::Text("thirty")},
        TableCase{"=INDEX(A1:A5,4)", SheetValue::Number(40)}, TableCase{"=INDEX(A2:E2,5)", SheetValue::Number(40)},
        TableCase{"=INDEX(A1:B5,MATCH(40,A1:A5,0),2)", SheetValue::Text("forty")}, TableCase{"=INDEX(A1:B5,6,1)", kRef},
        TableCase{"=INDEX(A1:B5,1,3)", kRef}, TableCase{"=INDEX(A1:B5,2)", kRef},
        TableCase{"=INDEX(A1:B5,-1,1)", kValue}, TableCase{"=INDEX(A1:B5,0,1)", kValue},
        TableCase{"=INDEX(5,1)", kValue}, TableCase{"=INDEX(A1:B5,1/0,1)", kDivZero}));

// AVERAGE(A1:A5,E5) = (150 + 10) / 6. Only the 5 in F4 is a number in F, so COUNT(F1:F5) is 1 and
// COUNTA is 4 (all but F3). COUNT(1,"2","x",TRUE,1/0) counts 1, "2" and TRUE. Over A1:G1048576,
// COUNT is 5 + 5 + 1 = 11, and COUNTA adds B's 5 and D's 3 to reach 22. MAX over A to E is 50, and
// MIN over rows 1 to 4 is F4's 5, so the sum is 55. SUM(A:A) + COUNT($E:$F) = 150 + 6. B:A is read
// as A:B, whose last row is empty (0), plus A2's 20.
INSTANTIATE_TEST_SUITE_P(
    RangeFunctions, TableFormulaCases,
    testing::Values(
        TableCase{"=MIN(A1:A5)+MAX(A1:A5)", SheetValue::Number(60)},
        TableCase{"=AVERAGE(A1:A5,E5)", SheetValue::Number(26.666666666666668)},
        // Cells give numbers only; values typed as arguments are read as numbers.
        TableCase{"=MAX(F1:F4)", SheetValue::Number(5)}, TableCase{"=MAX(F1:F3)", SheetValue::Number(0)},
        TableCase{"=MIN(A1:A5,TRUE)", SheetValue::Number(1)}, TableCase{"=MAX(A1:A5,\"60\")", SheetValue::Number(60)},
        TableCase{"=MAX(A1:A5,\"x\")", kValue}, TableCase{"=AVERAGE(F1:F3)", kDivZero},
        TableCase{"=MAX(F1:F5)", kDivZero}, TableCase{"=AVERAGE(A1:F5)", kDivZero},
        TableCase{"=COUNT(F1:F5)", SheetValue::Number(1)}, TableCase{"=COUNTA(F1:F5)", SheetValue::Number(4)},
        TableCase{"=COUNT(1,\"2\",\"x\",TRUE,1/0)", SheetValue::Number(3)},
        TableCase{"=COUNTA(1,\"\",1/0,F3)", SheetValue::Number(3)}, TableCase{"=AND(F1:F4)", SheetValue::Boolean(true)},
        TableCase{"=AND(F1:F4,A1:A5,0)", SheetValue::Boolean(false)}, TableCase{"=OR(F1)", kValue},
        // Huge ranges: only the cells holding something are visited.
        TableCase{"=COUNT(A1:G1048576)", SheetValue::Number(11)},
        TableCase{"=COUNTA(A1:G1048576)", SheetValue::Number(22)},
        TableCase{"=MAX(A1:E1048576)+MIN(A1:XFD4)", SheetValue::Number(55)}, TableCase{"=MIN(A1:XFD5)", kDivZero},
        TableCase{"=SUM(A1:E1048576)", SheetValue::Number(300)},
        TableCase{"=VLOOKUP(99,A1:B1048576,2)", SheetValue::Text("fifty")},
        TableCase{"=VLOOKUP(\"fifty\",B1:B1048576,1,FALSE)", SheetValue::Text("fifty")},
        TableCase{"=MATCH(99,A1:A1048576)", SheetValue::Number(5)}, TableCase{"=MATCH(\"x\",A1:XFD1,0)", kNotFound},
        TableCase{"=INDEX(A1:G1048576,1048576,7)", SheetValue::Number(0)},
        TableCase{"=INDEX(A1:G1048576,1048577,1)", kRef},
        // Whole columns.
        TableCase{"=SUM(A:A)+COUNT($E:$F)", SheetValue::Number(156)},
        TableCase{"=VLOOKUP(\"cherry\",d:E,2,FALSE)", SheetValue::Number(30)},
        TableCase{"=MATCH(\"fifty\",B:B,0)", SheetValue::Number(5)},
        TableCase{"=INDEX(B:A,1048576,2)+INDEX(A:A,2)", SheetValue::Number(20)}));

// The workbook and the core agree on the label for chainages the batch writes.
TEST(Formula, StationLabelFormulaAgreesWithTheCore) {
    Sheet sheet;
    // The label formula goes into J1 and reads the chainage from A2, which the loop overwrites for
    // each value.
    sheet.type({1, 10}, kStationLabelFormula);
    for (const double chainage : {0.0, 10.0, 357.14, 999.999, 1000.0, 1234.5, 5432.1, 123456.789}) {
        sheet.setValue({2, 1}, SheetValue::Number(chainage));
        // Only the text of the cell is compared, so the formula and FormulaStationText must agree
        // character for character, including the digits kept after the decimal point.
        EXPECT_EQ(sheet.value({1, 10}).text, FormulaStationText(chainage)) << chainage;
    }
}

TEST(Formula, SyntaxErrorsAreRefusedAndLeaveTheCell) {
    for (const char* bad : {"=",
                            "=1+",
                            "=(1",
                            "=1)",
                            "=\"abc",
                            "=SUM()",
                            "=INT(1,2)",
                            "=ROUND(1)",
                            "=1 2",
                            "=A1:",
                            "=#FOO",
                            "=@",
                            "=1..2",
                            "=PI(1)",
                            "=IF(1)",
                            "=MID(\"a\",1)",
                            "=VLOOKUP(1,A1:B2)",
                            "=ATAN2(1)",
                            "=NOT(1,2)",
                            "=SUM(A:)",
                            "=SUM(A:1)",
                            "=SUM(A:XFE)"}) {
        // A fresh sheet holding 5 in A1 for each bad formula, so a failure in one case cannot
        // carry into the next.
        Sheet sheet;
        sheet.type({1, 1}, "5");
        // A rejected formula throws from type itself and must leave the earlier value of 5 in
        // place.
        EXPECT_THROW(sheet.type({1, 1}, bad), FormulaSyntaxError) << bad;
        EXPECT_EQ(sheet.value({1, 1}), SheetValue::Number(5)) << bad;
    }
}

TEST(Formula, DeepNestingIsRefusedNotOverflowingTheStack) {
    Sheet sheet;
    // 5000 nested parentheses, and then 5000 unary minuses, must both be refused as syntax errors
    // before they can exhaust the stack.
    EXPECT_THROW(sheet.type({1, 1}, "=" + std::string(5000, '(') + "1" + std::string(5000, ')')), FormulaSyntaxError);
    EXPECT_THROW(sheet.type({1, 1}, "=" + std::string(5000, '-') + "1"), FormulaSyntaxError);
    std::string longSum = "=1";
    for (int i = 0; i < 2000; ++i) longSum += "+1";
    // A flat chain of 2000 additions is not refused in the same way: 1 plus 2000 ones evaluates to
    // 2001.
    sheet.type({1, 1}, longSum);
    EXPECT_EQ(sheet.value({1, 1}), SheetValue::Number(2001));
}

TEST(Formula, ReferencesNameTheCellsRead) {
    // References are listed in the order they appear. The $ signs do not change the range, and the
    // sheet name before ! is kept separately from the range.
    const Formula f = Formula::Parse("A1+SUM(B2:C3)+$D$4&Sheet2!E5");
    ASSERT_EQ(f.references().size(), 4u);
    EXPECT_EQ(f.references()[0].range, (CellRange{{1, 1}, {1, 1}}));
    EXPECT_EQ(f.references()[1].range, (CellRange{{2, 2}, {3, 3}}));
    EXPECT_EQ(f.references()[2].range, (CellRange{{4, 4}, {4, 4}}));
    EXPECT_EQ(f.references()[3].range, (CellRange{{5, 5}, {5, 5}}));
    EXPECT_EQ(f.references()[2].sheet, "");
    EXPECT_EQ(f.references()[3].sheet, "Sheet2");
    EXPECT_TRUE(f.isFullySupported());
    // A sheet-qualified name that is not a cell address parses, but the formula is not fully
    // supported.
    EXPECT_FALSE(Formula::Parse("A1+Sheet2!DefinedName").isFullySupported());
    const Formula columns = Formula::Parse("SUM($B:A)");
    ASSERT_EQ(columns.references().size(), 1u);
    // $B:A is reordered to columns 1 to 2, over rows 1 to kMaxRows.
    EXPECT_EQ(columns.references()[0].range, (CellRange{{1, 1}, {kMaxRows, 2}}));
    EXPECT_TRUE(columns.isFullySupported());
}

// A cell set from outside may hold an infinity or NaN; a function taking it as a position, a count or
// digits gives #NUM! instead of converting it.
TEST(Formula, NonFiniteArgumentsGiveNumError) {
    for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        Sheet sheet;
        // setValue places the non-finite number directly in A1; typed text would not produce one.
        sheet.setValue({1, 1}, SheetValue::Number(bad));
        for (const char* formula : {"=MID(\"abc\",A1,1)", "=LEFT(\"abc\",A1)", "=INDEX(B1:B3,A1)", "=ROUNDUP(1.5,A1)",
                                    "=VLOOKUP(1,B1:C3,A1)", "=TRUNC(A1)", "=MAX(A1)"}) {
            // Each formula is retyped into E1 ({1, 5}) on the same sheet, replacing the previous
            // formula.
            sheet.type({1, 5}, formula);
            EXPECT_EQ(sheet.value({1, 5}), SheetValue::Error(kNumError)) << formula << " with " << bad;
        }
    }
}

// Known functions leave a formula supported; one unknown function anywhere in it does not.
TEST(Formula, AnUnknownFunctionAnywhereLeavesTheFormulaUnsupported) {
    EXPECT_TRUE(Formula::Parse("IF(A1,VLOOKUP(1,A1:B2,2),INDEX(A1:B2,MATCH(1,A1:A2,0),2))").isFullySupported());
    EXPECT_TRUE(Formula::Parse("IFERROR(ATAN2(1,PI()),CONCATENATE(\"a\",LEFT(\"b\")))").isFullySupported());
    // HLOOKUP sits in a branch IF may never take, yet it still makes the whole formula
    // unsupported.
    EXPECT_FALSE(Formula::Parse("IF(A1,VLOOKUP(1,A1:B2,2),HLOOKUP(1,A1:B2,2))").isFullySupported());
    EXPECT_FALSE(Formula::Parse("IFERROR(SUMIF(A1:A2,1),0)").isFullySupported());
}

}  // namespace
}  // namespace ferolin::workbook
