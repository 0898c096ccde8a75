#include "workbook/sheet_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "workbook/formula.h"

namespace ferolin::workbook {
namespace {

// A book of empty sheets of these names.
std::unique_ptr<SheetBook> BookOf(const std::vector<std::string>& names) {
    std::vector<NamedSheet> sheets;
    for (const std::string& name : names) sheets.push_back({name, Sheet(), CellFormats()});
    return std::make_unique<SheetBook>(std::move(sheets));
}

Sheet& SheetOf(SheetBook& book, std::string_view name) {
    const int index = book.indexOf(name);
    if (index < 0) throw Error("no sheet " + std::string(name));
    return book.at(index).sheet;
}

struct CrossSheetCase {
    const char* formula;  // typed into C1 of "公式"
    SheetValue expected;
};

void PrintTo(const CrossSheetCase& c, std::ostream* out) { *out << c.formula; }

class CrossSheetFormulas : public testing::TestWithParam<CrossSheetCase> {};

// The lookup table on Sheet1 (A2:B4, a text below it), a sheet whose name needs quotes, one with a
// Chinese name and one with an apostrophe; the formula sits on a sheet of its own.
TEST_P(CrossSheetFormulas, GiveTheirValue) {
    const auto book = BookOf({"Sheet1", "名称 带空格", "数据", "it's", "公式"});
    Sheet& table = SheetOf(*book, "Sheet1");
    const char* keys[] = {"100", "140", "180"};
    const char* values[] = {"1.5", "2.5", "3.5"};
    for (int i = 0; i < 3; ++i) {
        table.type({i + 2, 1}, keys[i]);
        table.type({i + 2, 2}, values[i]);
    }
    table.type({5, 2}, "x");
    SheetOf(*book, "名称 带空格").type({1, 1}, "10");
    SheetOf(*book, "名称 带空格").type({9, 2}, "5");
    SheetOf(*book, "数据").type({1, 1}, "7");
    SheetOf(*book, "it's").type({1, 1}, "1");
    Sheet& formulas = SheetOf(*book, "公式");
    formulas.type({1, 3}, GetParam().formula);
    EXPECT_EQ(formulas.value({1, 3}), GetParam().expected);
    EXPECT_EQ(formulas.input({1, 3}), GetParam().formula);
}

INSTANTIATE_TEST_SUITE_P(
    Evaluator, CrossSheetFormulas,
    testing::Values(CrossSheetCase{"=Sheet1!B2*2", SheetValue::Number(3)},
                    // Sheet names compare without regard to the case of A-Z; $ and blanks as on the own sheet.
                    CrossSheetCase{"=sheet1!b3", SheetValue::Number(2.5)},
                    CrossSheetCase{"=SHEET1!$B$4 + 1", SheetValue::Number(4.5)},
                    CrossSheetCase{"='Sheet1'!A2", SheetValue::Number(100)},
                    CrossSheetCase{"=VLOOKUP(140,Sheet1!A2:B4,2,FALSE)", SheetValue::Number(2.5)},
                    CrossSheetCase{"=VLOOKUP(150,Sheet1!A2:B4,2)", SheetValue::Number(2.5)},
                    CrossSheetCase{"=INDEX(Sheet1!A2:B4,3,2)", SheetValue::Number(3.5)},
                    CrossSheetCase{"=MATCH(180,Sheet1!A2:A4,0)", SheetValue::Number(3)},
                    CrossSheetCase{"=INDEX(Sheet1!B2:B4,MATCH(140,Sheet1!A2:A4,0))", SheetValue::Number(2.5)},
                    CrossSheetCase{"=SUM(Sheet1!B2:B4)", SheetValue::Number(7.5)},
                    CrossSheetCase{"=SUM(Sheet1!B:B)", SheetValue::Number(7.5)},
                    CrossSheetCase{"=COUNTA(Sheet1!A:B)", SheetValue::Number(7)},
                    CrossSheetCase{"=MAX(Sheet1!A2:A4)-MIN(Sheet1!A2:A4)", SheetValue::Number(80)},
                    CrossSheetCase{"=AND(Sheet1!A2:A4)", SheetValue::Boolean(true)},
                    CrossSheetCase{"=SUM('名称 带空格'!A1:B9)", SheetValue::Number(15)},
                    CrossSheetCase{"='名称 带空格'!A1+Sheet1!A2", SheetValue::Number(110)},
                    CrossSheetCase{"=数据!A1*2", SheetValue::Number(14)},
                    CrossSheetCase{"='it''s'!A1", SheetValue::Number(1)},
                    CrossSheetCase{"=Sheet1!B5&\"!\"", SheetValue::Text("x!")},
                    // A range is no value; a sheet the book does not have is #REF!, wherever it is read.
                    CrossSheetCase{"=Sheet1!A2:A4", SheetValue::Error(kValueError)},
                    CrossSheetCase{"=Sheet9!A1", SheetValue::Error(kRefError)},
                    CrossSheetCase{"=Sheet9!A1:A3", SheetValue::Error(kRefError)},
                    CrossSheetCase{"=SUM(Sheet9!A1:A3)", SheetValue::Error(kRefError)},
                    CrossSheetCase{"=COUNT(Sheet9!A1:A3)", SheetValue::Error(kRefError)},
                    CrossSheetCase{"=VLOOKUP(1,Sheet9!A1:B2,2)", SheetValue::Error(kRefError)},
                    CrossSheetCase{"=MATCH(1,'其他'!A1:A2,0)", SheetValue::Error(kRefError)},
                    CrossSheetCase{"=INDEX(Sheet9!A1:A2,1)", SheetValue::Error(kRefError)},
                    CrossSheetCase{"=IFERROR(Sheet9!A1,\"无\")", SheetValue::Text("无")},
                    // A name defined on a sheet is not known here.
                    CrossSheetCase{"=Sheet1!Rate", SheetValue::Error(kNameError)}));

TEST(SheetBook, ReferencesNameTheirSheetAndWhereItStands) {
    const std::string text = "A1+'名称 带空格'!B2:C3*Sheet2!$D$4+SUM(数据!E:E)";
    const Formula f = Formula::Parse(text);
    ASSERT_EQ(f.references().size(), 4u);
    EXPECT_EQ(f.references()[0], (Formula::Reference{"", {{1, 1}, {1, 1}}, 0, 0}));
    EXPECT_EQ(f.references()[1].sheet, "名称 带空格");
    EXPECT_EQ(f.references()[1].range, (CellRange{{2, 2}, {3, 3}}));
    EXPECT_EQ(text.substr(f.references()[1].sheetStart, f.references()[1].sheetLength), "'名称 带空格'!");
    EXPECT_EQ(f.references()[2].range, (CellRange{{4, 4}, {4, 4}}));
    EXPECT_EQ(text.substr(f.references()[2].sheetStart, f.references()[2].sheetLength), "Sheet2!");
    EXPECT_EQ(f.references()[3].range, (CellRange{{1, 5}, {kMaxRows, 5}}));
    EXPECT_EQ(text.substr(f.references()[3].sheetStart, f.references()[3].sheetLength), "数据!");
    EXPECT_TRUE(f.isFullySupported());
    EXPECT_TRUE(f.namesSheets());
    EXPECT_FALSE(Formula::Parse("A1+B2").namesSheets());
    for (const char* bad : {"'Sheet1!A1", "'Sheet1'A1", "Sheet1!", "''!A1", "Sheet1!A1:", "数据+1"}) {
        EXPECT_THROW((void)Formula::Parse(bad), FormulaSyntaxError) << bad;
    }
    // How a rename writes a name back.
    EXPECT_EQ(SheetReferencePrefix("Sheet2"), "Sheet2!");
    EXPECT_EQ(SheetReferencePrefix("名称 带空格"), "'名称 带空格'!");
    EXPECT_EQ(SheetReferencePrefix("it's"), "'it''s'!");
    EXPECT_EQ(SheetReferencePrefix("A1"), "'A1'!");
    EXPECT_EQ(SheetReferencePrefix("2024"), "'2024'!");
}

// Sheet1!A1 is read by Sheet2 and, both directly and through Sheet2, by Sheet3, whose result Sheet1
// reads again: one edit recomputes them all, each after what it reads, and reports each cell once.
TEST(SheetBook, AnEditRecomputesWhatOtherSheetsReadOfIt) {
    const auto book = BookOf({"Sheet1", "Sheet2", "Sheet3"});
    Sheet& one = book->at(0).sheet;
    Sheet& two = book->at(1).sheet;
    Sheet& three = book->at(2).sheet;
    two.type({1, 1}, "=Sheet1!A1*2");
    three.type({1, 1}, "=Sheet2!A1+Sheet1!A1");
    one.type({1, 2}, "=Sheet3!A1+1");
    one.type({1, 3}, "=B1+Sheet2!A1");
    two.type({1, 2}, "=SUM(Sheet1!A1:A100)");
    three.type({1, 2}, "=VLOOKUP(5,Sheet1!A1:B3,2,FALSE)");
    EXPECT_EQ(three.value({1, 2}), SheetValue::Error(kNaError));

    const std::vector<CellAddress> changed = one.type({1, 1}, "5");
    EXPECT_EQ(two.value({1, 1}), SheetValue::Number(10));
    EXPECT_EQ(three.value({1, 1}), SheetValue::Number(15));
    EXPECT_EQ(one.value({1, 2}), SheetValue::Number(16));
    EXPECT_EQ(one.value({1, 3}), SheetValue::Number(26));
    EXPECT_EQ(two.value({1, 2}), SheetValue::Number(5));
    EXPECT_EQ(three.value({1, 2}), SheetValue::Number(16));
    // The changes on the edited sheet, each once.
    std::vector<CellAddress> sorted = changed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<CellAddress>{{1, 2}, {1, 3}}));

    // A cell inside a range read from another sheet; a paste and a clear on the read sheet.
    one.type({50, 1}, "1");
    EXPECT_EQ(two.value({1, 2}), SheetValue::Number(6));
    one.typeAll({{{60, 1}, "2"}, {{61, 1}, "3"}});
    EXPECT_EQ(two.value({1, 2}), SheetValue::Number(11));
    one.clear({{50, 1}, {61, 1}});
    EXPECT_EQ(two.value({1, 2}), SheetValue::Number(5));
    // A formula typed over stops following the other sheet.
    two.type({1, 1}, "=7");
    one.type({1, 1}, "1");
    EXPECT_EQ(three.value({1, 1}), SheetValue::Number(8));
    EXPECT_EQ(one.value({1, 3}), SheetValue::Number(16));
}

TEST(SheetBook, ChainsAcrossSheetsRecomputeWithoutRecursion) {
    const auto book = BookOf({"a", "b", "c"});
    constexpr int kRows = 30000;
    // Row r of sheet r % 3 reads row r - 1 of the sheet before it.
    for (int row = 2; row <= kRows; ++row) {
        const std::string before = book->at((row - 1) % 3).name;
        book->at(row % 3).sheet.type({row, 1}, "=" + before + "!A" + std::to_string(row - 1) + "+1");
    }
    book->at(1).sheet.type({1, 1}, "1");
    EXPECT_EQ(book->at(kRows % 3).sheet.value({kRows, 1}), SheetValue::Number(kRows));
}

TEST(SheetBook, CyclesThroughSheetsGiveAnErrorAndEndWhenBroken) {
    const auto book = BookOf({"Sheet1", "Sheet2", "Sheet3"});
    Sheet& one = book->at(0).sheet;
    Sheet& two = book->at(1).sheet;
    Sheet& three = book->at(2).sheet;
    one.type({1, 1}, "=Sheet2!A1+1");
    two.type({1, 1}, "=Sheet3!A1+1");
    two.type({1, 2}, "=Sheet1!A1");
    three.type({1, 1}, "=Sheet1!A1");
    for (const Sheet* sheet : {&one, &two, &three}) EXPECT_EQ(sheet->value({1, 1}), SheetValue::Error(kRefError));
    EXPECT_EQ(two.value({1, 2}), SheetValue::Error(kRefError));
    three.type({1, 1}, "7");
    EXPECT_EQ(two.value({1, 1}), SheetValue::Number(8));
    EXPECT_EQ(one.value({1, 1}), SheetValue::Number(9));
    EXPECT_EQ(two.value({1, 2}), SheetValue::Number(9));
    // Through a range on two sheets, and a sheet naming its own cells.
    one.type({2, 1}, "=SUM(Sheet2!C1:C5)");
    two.type({3, 3}, "=Sheet1!A2");
    EXPECT_EQ(one.value({2, 1}), SheetValue::Error(kRefError));
    EXPECT_EQ(two.value({3, 3}), SheetValue::Error(kRefError));
    one.type({3, 1}, "=sheet1!A3");
    EXPECT_EQ(one.value({3, 1}), SheetValue::Error(kRefError));
}

// A sheet added later is read by the formulas naming it; renamed, their texts name it so; removed, they
// give #REF!.
TEST(SheetBook, FormulasFollowTheSheetsAddedRenamedAndRemoved) {
    const auto book = BookOf({"Sheet1"});
    Sheet& one = book->at(0).sheet;
    one.type({1, 1}, "=Neu!A1+1");
    one.type({1, 2}, "=A1*2+SUM(neu!B1:B9)+NEU!A1");
    EXPECT_EQ(one.value({1, 1}), SheetValue::Error(kRefError));
    EXPECT_EQ(one.value({1, 2}), SheetValue::Error(kRefError));
    Sheet& added = book->insert(1, "neu").sheet;
    EXPECT_EQ(one.value({1, 1}), SheetValue::Number(1));
    EXPECT_EQ(one.value({1, 2}), SheetValue::Number(2));
    added.type({1, 1}, "4");
    added.type({5, 2}, "10");
    EXPECT_EQ(one.value({1, 2}), SheetValue::Number(24));
    EXPECT_THROW(book->insert(2, "NEU"), Error);
    EXPECT_THROW(book->rename(0, "neu"), Error);

    book->rename(1, "新 表");
    EXPECT_EQ(one.input({1, 1}), "='新 表'!A1+1");
    EXPECT_EQ(one.input({1, 2}), "=A1*2+SUM('新 表'!B1:B9)+'新 表'!A1");
    EXPECT_EQ(one.value({1, 2}), SheetValue::Number(24));
    added.type({1, 1}, "5");
    EXPECT_EQ(one.value({1, 1}), SheetValue::Number(6));
    EXPECT_EQ(book->indexOf("Neu"), -1);
    EXPECT_EQ(book->indexOf("新 表"), 1);

    book->remove(1);
    EXPECT_EQ(book->count(), 1);
    EXPECT_EQ(one.value({1, 1}), SheetValue::Error(kRefError));
    EXPECT_EQ(one.value({1, 2}), SheetValue::Error(kRefError));
    EXPECT_EQ(one.input({1, 1}), "='新 表'!A1+1");
    // Edits after the removal do not reach the sheet that is gone.
    one.type({1, 1}, "3");
    EXPECT_EQ(one.value({1, 2}), SheetValue::Error(kRefError));
}

// Read from a file, the sheets' formulas are computed once all sheets are in, whatever sheet they read:
// the values the file stored for them are not kept (only for formulas this workbook cannot compute).
TEST(SheetBook, FormulasFromAFileAreComputedOnceEverySheetIsIn) {
    std::vector<NamedSheet> sheets;
    sheets.push_back({"汇总", Sheet(), CellFormats()});
    sheets.push_back({"Sheet2", Sheet(), CellFormats()});
    sheets.push_back({"Sheet3", Sheet(), CellFormats()});
    for (NamedSheet& named : sheets) named.sheet.setRecalculation(false);
    sheets[0].sheet.setStoredFormula({1, 1}, "Sheet2!A1*2", SheetValue::Number(999));
    sheets[0].sheet.setStoredFormula({1, 2}, "HLOOKUP(1,Sheet2!A1:B2,2)", SheetValue::Text("kept"));
    sheets[0].sheet.setStoredFormula({1, 3}, "VLOOKUP(140,Sheet3!A1:B2,2,FALSE)", SheetValue::Number(999));
    sheets[1].sheet.setStoredFormula({1, 1}, "Sheet3!B2+汇总!D1", SheetValue::Number(999));
    sheets[2].sheet.setValue({1, 1}, SheetValue::Number(100));
    sheets[2].sheet.setValue({2, 1}, SheetValue::Number(140));
    sheets[2].sheet.setValue({2, 2}, SheetValue::Number(5));
    sheets[0].sheet.setValue({1, 4}, SheetValue::Number(1));
    SheetBook book(std::move(sheets));
    EXPECT_EQ(book.at(1).sheet.value({1, 1}), SheetValue::Number(6));
    EXPECT_EQ(book.at(0).sheet.value({1, 1}), SheetValue::Number(12));
    EXPECT_EQ(book.at(0).sheet.value({1, 2}), SheetValue::Text("kept"));
    EXPECT_EQ(book.at(0).sheet.value({1, 3}), SheetValue::Number(5));
    // And they follow edits from then on.
    book.at(2).sheet.type({2, 2}, "6");
    EXPECT_EQ(book.at(0).sheet.value({1, 1}), SheetValue::Number(14));
    EXPECT_EQ(book.at(0).sheet.value({1, 3}), SheetValue::Number(6));
}

}  // namespace
}  // namespace ferolin::workbook
