/*
 * Checks the point-picking list and labels, the bearing sketch, and the drawing assistant that
 * reads coordinates from a spreadsheet and draws them in a CAD application. MemorySheet and
 * RecordingCad implement the spreadsheet and CAD interfaces in memory. The sheet serves cells from
 * a map and can be made to fail, and the CAD records its calls and maps user to world by adding
 * (1000, 2000). The drawing path counts coordinate rows, reads them shifted by the origin,
 * attaches or starts the CAD, then draws the chain of lines and the remarks, with progress sent to
 * a report.
 */
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/cad_tools/drawing_assistant.h"
#include "core/cad_tools/point_picking.h"
#include "core/calculators/azimuth.h"
#include "core/errors.h"
#include "support/recording_report.h"

namespace ferolin {
namespace {

TEST(PointPicking, DefaultLabelsFollowTheNumberOfPointsKept) {
    // The label is the typed start plus the number of points already kept, appended to the prefix.
    EXPECT_EQ(DefaultStationLabel("K0+", "100", 1), "K0+101");
    EXPECT_EQ(DefaultStationLabel("K0+", "100", 2), "K0+102");
    EXPECT_EQ(DefaultStationLabel("K0+", "100.5", 1), "K0+101.5");
    EXPECT_EQ(DefaultStationLabel("", " -3 ", 1), "-2");
    // With a prefix of the K…+ form the metres are padded to three digits, and 999 + 1 carries
    // into the kilometre figure (AK12+ becomes AK13+000). A prefix like 桥 just gets the plain sum.
    EXPECT_EQ(DefaultStationLabel("K0+", "5", 1), "K0+006");        // three digits of metres
    EXPECT_EQ(DefaultStationLabel("AK12+", "999", 1), "AK13+000");  // carried into the kilometres
    EXPECT_EQ(DefaultStationLabel("桥", "5", 2), "桥7");
    // The start contains letter O rather than zero, so it is not a number.
    EXPECT_THROW((void)DefaultStationLabel("K0+", "1OO", 1), ConversionError);
    EXPECT_EQ(PickPrompt(3), "请你拾取第3点:");
    EXPECT_EQ(PickListLine("K0+101", "10", "20.5"), "K0+101 x=10 y=20.5");
}

TEST(PointPicking, NewestFirstInTheListsOldestFirstOnTheSheet) {
    PickedPoints points;
    // An empty list still gives the header row.
    EXPECT_EQ(PickedPointSheet(points), (std::vector<PickedRow>{{"桩号", "X坐标", "Y坐标"}}));
    points.insertNewest("P1", "1", "10");
    points.insertNewest("P2", "2", "20");
    points.insertNewest("P3", "3", "30");
    // insertNewest puts each point at the front of the lists, while the sheet writes them in
    // reverse, oldest first.
    EXPECT_EQ(points.LabelList, (std::vector<std::string>{"P3", "P2", "P1"}));
    EXPECT_EQ(
        PickedPointSheet(points),
        (std::vector<PickedRow>{{"桩号", "X坐标", "Y坐标"}, {"P1", "1", "10"}, {"P2", "2", "20"}, {"P3", "3", "30"}}));
    // Index -1 (no selection) and index 3 (past the end of three points) are both ignored.
    points.remove(-1);  // nothing selected
    points.remove(3);
    EXPECT_EQ(points.size(), 3U);
    // Index 1 is P2 in the newest-first order; it is removed from all three lists together.
    points.remove(1);
    EXPECT_EQ(points.LabelList, (std::vector<std::string>{"P3", "P1"}));
    EXPECT_EQ(points.XList, (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(points.YList, (std::vector<std::string>{"30", "10"}));
}

TEST(BearingFigure, NorthLineArcClockwiseAndDirection) {
    const int h = 200;
    const std::vector<PixelLine> zero = BearingFigure(0, h);
    // N = 0: the north line, one arc step of no length, the direction line on top of the north line.
    EXPECT_EQ(zero, (std::vector<PixelLine>{{35, 165, 35, 130}, {35, 130, 35, 130}, {35, 165, 35, 130}}));

    const std::vector<PixelLine> east = BearingFigure(90, h);
    // Lines for N = 90: one north line, N + 1 arc steps (one per degree from 0 to 90), and one
    // direction line, making 1 + 91 + 1 = 93.
    ASSERT_EQ(east.size(), 93U);
    EXPECT_EQ(east.back(), (PixelLine{35, 165, 70, 165}));
    for (std::size_t i = 2; i < east.size() - 1; ++i) {
        EXPECT_EQ(east[i].x1, east[i - 1].x2) << "the arc is one stroke";
        EXPECT_EQ(east[i].y1, east[i - 1].y2);
        EXPECT_GE(east[i].x2, east[i].x1) << "clockwise from north towards east";
    }
    // South points down to y = 200, west points left to x = 0, and 360 returns to the north line.
    EXPECT_EQ(BearingFigure(180, h).back(), (PixelLine{35, 165, 35, 200}));
    EXPECT_EQ(BearingFigure(270, h).back(), (PixelLine{35, 165, 0, 165}));
    EXPECT_EQ(BearingFigure(360, h).back(), (PixelLine{35, 165, 35, 130}));
}

// A sheet of cells in memory; every call can be made to fail.
class MemorySheet : public Spreadsheet {
public:
    // Unset cells read as an empty CellValue.
    std::map<std::pair<int, int>, CellValue> cells;
    bool running = true;
    // Counts successful reads only.
    int reads = 0;

    void number(int row, int column, double v) { cells[{row, column}] = {CellValue::Kind::Number, v, {}}; }
    void text(int row, int column, std::string t) { cells[{row, column}] = {CellValue::Kind::Text, 0, std::move(t)}; }

    WorkbookId SpreadsheetOpen() override { return 1; }
    void SpreadsheetPutCell(WorkbookId, std::string_view, int, int) override {}
    void SpreadsheetAttach() override {
        if (!running) throw Error("未运行");
    }
    CellValue SpreadsheetGetCell(int row, int column) override {
        if (!running) throw Error("未运行");
        // Rows past 1000 throw, as reading beyond the end of a worksheet does.
        if (row > 1000) throw Error("超出工作表");
        ++reads;
        const auto it = cells.find({row, column});
        return it == cells.end() ? CellValue{} : it->second;
    }
    std::pair<int, int> SpreadsheetActiveCell() override { return {1, 1}; }
};

TEST(DrawingAssistant, CellsReadAsNumbersAndTexts) {
    // An empty cell reads as 0. Text is trimmed and parsed. A number cell turns into its shortest
    // text.
    EXPECT_EQ(CellNumber({}), 0);
    EXPECT_EQ(CellNumber({CellValue::Kind::Number, -0.25, {}}), -0.25);
    EXPECT_EQ(CellNumber({CellValue::Kind::Text, 0, " 3123.4"}), 3123.4);
    EXPECT_THROW((void)CellNumber({CellValue::Kind::Text, 0, "K0+100"}), ConversionError);
    EXPECT_EQ(CellText({}), "");
    EXPECT_EQ(CellText({CellValue::Kind::Number, 101.5, {}}), "101.5");
    EXPECT_EQ(CellText({CellValue::Kind::Text, 0, "桥头"}), "桥头");
}

TEST(DrawingAssistant, TheCountStopsAtAnExactZeroOrAnEmptyCell) {
    MemorySheet sheet;
    sheet.number(2, 1, 0.5);
    sheet.number(3, 1, -0.25);
    sheet.text(4, 1, "7");
    sheet.number(5, 1, 0);
    sheet.number(6, 1, 9);  // below the zero: not counted
    test::RecordingReport report;
    const CoordinateCount c = CountCoordinates(sheet, 2, 1, report);
    // The count reads down column 1 from row 2: 0.5, -0.25 and text "7" count, and row 5 holds an
    // exact 0, which stops it.
    EXPECT_EQ(c.count, 3);
    EXPECT_FALSE(c.failed);
    // One yield is given per counted cell.
    EXPECT_EQ(report.yields, 3);
    // Row 6 holds 9 and row 7 is empty, so the count is 1.
    EXPECT_EQ(CountCoordinates(sheet, 6, 1, report).count, 1);
    EXPECT_EQ(CountCoordinates(sheet, 7, 1, report).count, 0);  // empty start cell

    sheet.text(5, 1, "abc");  // a text that is not a number: a failure with the count so far
    const CoordinateCount bad = CountCoordinates(sheet, 2, 1, report);
    // A non-numeric text stops the count with failed set, and the 3 cells counted before it are
    // kept.
    EXPECT_EQ(bad.count, 3);
    EXPECT_TRUE(bad.failed);
    sheet.running = false;
    const CoordinateCount none = CountCoordinates(sheet, 2, 1, report);
    // With Attach failing, nothing is counted and the result is marked failed.
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.failed);

    MemorySheet full;  // numbers down to the end of the sheet
    for (int r = 1; r <= 1000; ++r) full.number(r, 1, r);
    const CoordinateCount end = CountCoordinates(full, 1, 1, report);
    EXPECT_EQ(end.count, 1000);
    // All 1000 rows hold numbers, so the read of row 1001 throws; the count so far is kept and
    // marked failed.
    EXPECT_TRUE(end.failed);
}

TEST(DrawingAssistant, PointsAreShiftedByTheOriginAndRemarksFollowTheirRows) {
    MemorySheet sheet;
    sheet.number(5, 3, 3123.4);
    sheet.number(5, 4, 567.8);
    sheet.text(6, 3, "3000.5");
    sheet.number(6, 4, 499);
    sheet.text(20, 1, "起点");
    sheet.number(21, 1, 12);
    DrawingSettings s;
    s.OriginX = 3000;
    s.OriginY = 500;
    s.StartRow = 5;
    s.StartColumn = 3;
    s.Count = 2;
    // X comes from StartColumn and Y from the column after it, each less the origin: 3123.4 - 3000
    // = 123.4, 567.8 - 500 = 67.8, and text "3000.5" gives 0.5. Z is always 0 here.
    std::vector<DrawingPoint> points = ReadDrawingPoints(sheet, s);
    ASSERT_EQ(points.size(), 2U);
    EXPECT_NEAR(points[0].user.x, 123.4, 1e-9);
    EXPECT_NEAR(points[0].user.y, 67.8, 1e-9);
    EXPECT_EQ(points[0].user.z, 0);
    EXPECT_EQ(points[1].user, (CadPoint{0.5, -1, 0}));
    EXPECT_EQ(points[0].remark, "");

    s.Remarks = true;
    s.RemarkRow = 20;
    s.RemarkColumn = 1;
    points = ReadDrawingPoints(sheet, s);
    EXPECT_EQ(points[0].remark, "起点");
    // Remarks are read down from RemarkRow, one per point, so the number 12 in row 21 becomes the
    // text "12".
    EXPECT_EQ(points[1].remark, "12");
}

TEST(DrawingAssistant, ABadCellFailsBeforeAnythingIsUsed) {
    MemorySheet sheet;
    sheet.number(2, 1, 10);
    sheet.number(2, 2, 20);
    sheet.number(4, 1, 30);
    sheet.number(4, 2, 40);
    DrawingSettings s;
    s.Count = 3;
    // With the default settings, rows 2 to 4 in columns 1 and 2 are read. Both cells of row 3 are
    // empty, so the whole read throws before any point is returned.
    EXPECT_THROW((void)ReadDrawingPoints(sheet, s), Error) << "row 3 is empty";
    sheet.number(3, 1, 15);  // only Y empty: 0 as the sheet says
    // With one coordinate present, an empty Y cell reads as 0.
    EXPECT_EQ(ReadDrawingPoints(sheet, s)[1].user, (CadPoint{15, 0, 0}));
    sheet.text(3, 2, "x");
    EXPECT_THROW((void)ReadDrawingPoints(sheet, s), ConversionError);
}

// Records the drawing calls; the user system is shifted by (1000, 2000) from the world.
class RecordingCad : public Cad {
public:
    bool running = true;
    bool startable = true;
    std::vector<std::string> calls;
    std::vector<std::pair<CadPoint, CadPoint>> lines;
    std::vector<std::pair<std::string, CadPoint>> texts;

    void Attach() override {
        calls.push_back("Attach");
        if (!running) throw Error("none");
    }
    void Start() override {
        calls.push_back("Start");
        if (!startable) throw Error("cannot start");
        running = true;
    }
    void Show() override { calls.push_back("Show"); }
    void Document() override { calls.push_back("Document"); }
    CadPoint GetPoint(std::string_view) override { throw Error("no picks here"); }
    CadPoint TranslateCoordinates(const CadPoint& p, CadSystem from, CadSystem to) override {
        EXPECT_EQ(from, CadSystem::User);
        EXPECT_EQ(to, CadSystem::World);
        // This translation is what moves every drawn point by (1000, 2000).
        return {p.x + 1000, p.y + 2000, p.z};
    }
    void AddLine(const CadPoint& a, const CadPoint& b) override {
        calls.push_back("AddLine");
        lines.emplace_back(a, b);
    }
    void AddText(std::string_view t, const CadPoint& at, int height) override {
        calls.push_back("AddText " + std::to_string(height));
        texts.emplace_back(std::string(t), at);
    }
    void Update() override { calls.push_back("Update"); }
    void ZoomExtents() override { calls.push_back("ZoomExtents"); }
};

using Calls = std::vector<std::string>;

TEST(DrawingAssistant, AttachesElseStarts) {
    RecordingCad running;
    AttachOrStartCad(running);
    // Attach succeeded, so Start is never called.
    EXPECT_EQ(running.calls, (Calls{"Attach", "Show", "Document"}));
    RecordingCad stopped;
    stopped.running = false;
    AttachOrStartCad(stopped);
    EXPECT_EQ(stopped.calls, (Calls{"Attach", "Start", "Show", "Document"}));
    RecordingCad broken;
    broken.running = false;
    broken.startable = false;
    // If both attaching and starting fail, the error propagates.
    EXPECT_THROW(AttachOrStartCad(broken), Error);
}

TEST(DrawingAssistant, AnOpenChainOfLinesInWorldCoordinatesThenTheRemarks) {
    const std::vector<DrawingPoint> points{{{1, 2, 0}, "A"}, {{3, 4, 0}, "B"}, {{5, 6, 0}, ""}};
    RecordingCad cad;
    test::RecordingReport report;
    DrawPointChain(cad, points, report);
    // Three points make two lines, an open chain with no closing line back to the first point, and
    // each line is followed by Update.
    EXPECT_EQ(cad.calls, (Calls{"AddLine", "Update", "AddLine", "Update"}));
    ASSERT_EQ(cad.lines.size(), 2U);
    // Each end is translated from user to world: (1, 2) becomes (1001, 2002).
    EXPECT_EQ(cad.lines[0], (std::pair{CadPoint{1001, 2002, 0}, CadPoint{1003, 2004, 0}}));
    EXPECT_EQ(cad.lines[1], (std::pair{CadPoint{1003, 2004, 0}, CadPoint{1005, 2006, 0}}));
    // One yield and one step are recorded per line drawn.
    EXPECT_EQ(report.yields, 2);
    EXPECT_EQ(report.steps, 2);

    cad.calls.clear();
    DrawRemarks(cad, points, 5, report);
    // One text is drawn per point, the empty remark included, at the given height 5.
    EXPECT_EQ(cad.calls, (Calls{"AddText 5", "Update", "AddText 5", "Update", "AddText 5", "Update"}));
    EXPECT_EQ(cad.texts[1], (std::pair{std::string("B"), CadPoint{1003, 2004, 0}}));
    // The same report is reused, so the yields add up: 2 from the lines plus 3 from the texts.
    EXPECT_EQ(report.yields, 5);
}

}  // namespace
}  // namespace ferolin
