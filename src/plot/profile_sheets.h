#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/profile/profile_plot.h"

class QPainter;
class QRectF;

namespace ferolin::plot {

// How a profile is put on paper: the horizontal scale 1:horizontalScale, the elevations exaggerated
// (the vertical scale is 1:horizontalScale/exaggeration), on sheets of the given size in millimetres.
struct ProfileSheetOptions {
    double horizontalScale = 2000;
    double exaggeration = 10;
    double sheetWidth = 420;  // A3 landscape
    double sheetHeight = 297;
};

// One sheet: the stretch of chainage it shows and the scales it ends up with (a sheet whose elevations
// do not fit at the asked exaggeration is drawn at a smaller one and says so).
struct ProfileSheet {
    double from = 0;
    double to = 0;
};

// The sheets a profile takes at these options, in order along the chainage. Throws Error when the
// options are not positive finite numbers or the profile would take more than 1,000 sheets.
[[nodiscard]] std::vector<ProfileSheet> SplitIntoSheets(const ProfilePlot& plot, const ProfileSheetOptions& options);

// The width in millimetres of one sheet holding the whole profile at the horizontal scale (for SVG and
// PNG, which are one picture), with the margins of a sheet.
[[nodiscard]] double WholeProfileWidth(const ProfilePlot& plot, const ProfileSheetOptions& options);

// The width in millimetres of a sheet's plotting area (the sheet without its margins).
[[nodiscard]] double PlottingWidth(const ProfileSheetOptions& options);

// Paints one sheet into `target` (device coordinates), which stands for a sheet of
// options.sheetWidth × options.sheetHeight millimetres. `title` heads it.
void PaintProfileSheet(QPainter& painter, const QRectF& target, const ProfilePlot& plot,
                       const ProfileSheetOptions& options, const ProfileSheet& sheet, const std::string& title);

// The profile as a file: PDF (one page per sheet), SVG or PNG (one picture of the whole profile),
// chosen by the file's extension (.pdf, .svg, .png, case ignored). Written through a replacement file:
// a failed save leaves the old file. Returns the number of pages. Throws Error (a bad extension, too
// many sheets) or FileError.
int WriteProfilePlot(const std::filesystem::path& file, const ProfilePlot& plot, const ProfileSheetOptions& options);

}  // namespace ferolin::plot
