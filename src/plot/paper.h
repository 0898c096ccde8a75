#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "io/replacement_file.h"

// What the painters of sheets share: a sheet measured in millimetres mapped onto a device rectangle,
// fonts and pens sized in millimetres, and the save of a painted file.
namespace ferolin::plot {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// A sheet in millimetres, drawn into `target` (device coordinates) at k device units a millimetre.
struct Paper {
    QRectF target;
    double k = 1;
    [[nodiscard]] QPointF at(double x, double y) const { return {target.left() + x * k, target.top() + y * k}; }
    [[nodiscard]] double len(double mm) const { return mm * k; }
};

// A font whose letters are `mm` millimetres tall on the sheet.
inline QFont FontOf(const Paper& paper, double mm, bool bold = false) {
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(paper.len(mm)))));
    font.setBold(bold);
    return font;
}

// A pen `mm` millimetres wide on the sheet (at least half a device unit, so that it shows).
inline QPen PenOf(const Paper& paper, const QColor& colour, double mm, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour);
    pen.setWidthF(std::max(0.5, paper.len(mm)));
    pen.setStyle(style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Writes a painted file's bytes through a replacement file: a failed save leaves the old file. Throws
// FileError.
inline void SaveBytes(const std::filesystem::path& file, const QByteArray& bytes) {
    ReplacementFile out(file);
    out.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    out.commit();
}

}  // namespace ferolin::plot
