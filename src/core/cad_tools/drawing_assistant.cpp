/*
 * Reads point coordinates and remarks from a spreadsheet and draws them into a CAD drawing.
 * CountCoordinates finds how many points there are by walking down a column until it meets a zero
 * value. ReadDrawingPoints then loads every point before anything is drawn. After AttachOrStartCad
 * has made the application ready, DrawPointChain and DrawRemarks translate each user-system point
 * to world coordinates and add lines or texts. CellNumber and CellText turn a spreadsheet cell
 * into the number or text these steps need.
 */
#include "core/cad_tools/drawing_assistant.h"

#include "core/errors.h"
#include "core/numbers.h"

namespace ferolin {

double CellNumber(const CellValue& cell) {
    switch (cell.kind) {
        case CellValue::Kind::Number: return cell.number;
        case CellValue::Kind::Text: return TextToNumber(cell.text);
        case CellValue::Kind::Empty: break;
    }
    // An empty cell falls through to 0, and CountCoordinates takes that 0 as the end of the
    // column.
    return 0;
}

std::string CellText(const CellValue& cell) {
    switch (cell.kind) {
        case CellValue::Kind::Number: return NumberToText(cell.number);
        case CellValue::Kind::Text: return cell.text;
        case CellValue::Kind::Empty: break;
    }
    return {};
}

CoordinateCount CountCoordinates(Spreadsheet& sheet, int startRow, int column, Report& report) {
    CoordinateCount result;
    try {
        sheet.SpreadsheetAttach();
        double v = CellNumber(sheet.SpreadsheetGetCell(startRow, column));
        // A cell whose number is exactly 0 stops the count. For example, the values 5, 2.5 and 0
        // from startRow down give count 2.
        while (v != 0) {
            report.yield();
            ++result.count;
            v = CellNumber(sheet.SpreadsheetGetCell(startRow + result.count, column));
        }
    } catch (const Error&) {
        // count keeps the rows already counted before the read that failed.
        result.failed = true;
    }
    return result;
}

std::vector<DrawingPoint> ReadDrawingPoints(Spreadsheet& sheet, const DrawingSettings& s) {
    std::vector<DrawingPoint> points;
    // A zero or negative Count reserves nothing, and the loop below then reads no row.
    points.reserve(static_cast<std::size_t>(s.Count > 0 ? s.Count : 0));
    for (int i = 0; i < s.Count; ++i) {
        const CellValue x = sheet.SpreadsheetGetCell(s.StartRow + i, s.StartColumn);
        const CellValue y = sheet.SpreadsheetGetCell(s.StartRow + i, s.StartColumn + 1);
        // An empty cell reads as 0, but a row with neither coordinate is a gap in the list, not a point
        // at the origin: drawing a line to it would spoil the chain.
        if (x.kind == CellValue::Kind::Empty && y.kind == CellValue::Kind::Empty) {
            throw Error("第" + std::to_string(s.StartRow + i) + "行没有坐标");
        }
        DrawingPoint p;
        // Origin shift: an X cell of 1050 with OriginX 1000 gives a user X of 50.
        p.user = {CellNumber(x) - s.OriginX, CellNumber(y) - s.OriginY, 0};
        if (s.Remarks) p.remark = CellText(sheet.SpreadsheetGetCell(s.RemarkRow + i, s.RemarkColumn));
        points.push_back(std::move(p));
    }
    return points;
}

void AttachOrStartCad(Cad& cad) {
    try {
        cad.Attach();
    } catch (const Error&) {
        cad.Start();
    }
    cad.Show();
    cad.Document();
}

void DrawPointChain(Cad& cad, const std::vector<DrawingPoint>& points, Report& report) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        report.yield();
        const CadPoint p = cad.TranslateCoordinates(points[i].user, CadSystem::User, CadSystem::World);
        const CadPoint q = cad.TranslateCoordinates(points[i + 1].user, CadSystem::User, CadSystem::World);
        cad.AddLine(p, q);
        cad.Update();
        report.step();
    }
}

void DrawRemarks(Cad& cad, const std::vector<DrawingPoint>& points, int textHeight, Report& report) {
    for (const DrawingPoint& point : points) {
        const CadPoint p = cad.TranslateCoordinates(point.user, CadSystem::User, CadSystem::World);
        cad.AddText(point.remark, p, textHeight);
        report.yield();
        cad.Update();
        report.step();
    }
}

}  // namespace ferolin
