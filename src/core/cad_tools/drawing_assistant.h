#pragma once

#include <string>
#include <vector>

#include "core/cad.h"
#include "core/report.h"
#include "core/spreadsheet.h"

namespace ferolin {

// What the drawing assistant reads from the sheet: point i (from 0) is row StartRow + i, X in column
// StartColumn and Y in the next column, its remark in cell (RemarkRow + i, RemarkColumn). The origin is
// subtracted from every coordinate.
struct DrawingSettings {
    int OriginX = 0;
    int OriginY = 0;
    int StartRow = 2;
    int StartColumn = 1;
    int Count = 2;
    int TextHeight = 5;    // drawing units
    bool Remarks = false;  // whether a remark is read and written at each point
    int RemarkRow = 1;
    int RemarkColumn = 1;
};

// A cell read as a real number: a number as it is, an empty cell as 0, a text through TextToNumber.
// Throws ConversionError for a text that is not a number.
[[nodiscard]] double CellNumber(const CellValue& cell);

// A cell read as a text: a text as it is, a number as NumberToText writes it, an empty cell as "".
[[nodiscard]] std::string CellText(const CellValue& cell);

// The number of consecutive cells from (startRow, column) down whose value is a number other than 0
// (0.5 and -0.25 count; an exact 0, an empty cell or the end of the sheet ends the search). The report
// yields once per cell counted. `failed` when the sheet could not be read (no spreadsheet running, a cell
// holding a text that is not a number): `count` is then the number reached so far.
struct CoordinateCount {
    int count = 0;
    bool failed = false;
};
[[nodiscard]] CoordinateCount CountCoordinates(Spreadsheet& sheet, int startRow, int column, Report& report);

// One point to draw: user coordinates, shifted by the origin, and its remark (empty without remarks).
struct DrawingPoint {
    CadPoint user;
    std::string remark;
    bool operator==(const DrawingPoint&) const = default;
};

// Reads all `settings.Count` points (and their remarks when asked for) at once, before anything is drawn,
// so that a bad cell draws nothing. Throws ConversionError for a coordinate cell holding a text that is
// not a number, Error for a row whose X and Y cells are both empty, and what the sheet throws.
[[nodiscard]] std::vector<DrawingPoint> ReadDrawingPoints(Spreadsheet& sheet, const DrawingSettings& settings);

// Attaches to the CAD application, else starts it; shows it and takes its document. Throws what the CAD
// application throws (it cannot be started, it has no document).
void AttachOrStartCad(Cad& cad);

// Joins consecutive points with lines in model space (n points give n - 1 lines; the chain is not
// closed), each translated from the user system to the world, refreshing after each line. The report
// yields before each line and steps after it. Throws what the CAD application throws.
void DrawPointChain(Cad& cad, const std::vector<DrawingPoint>& points, Report& report);

// Writes each point's remark at the point, `textHeight` drawing units high; the report yields and steps
// after each text. Throws what the CAD application throws.
void DrawRemarks(Cad& cad, const std::vector<DrawingPoint>& points, int textHeight, Report& report);

}  // namespace ferolin
