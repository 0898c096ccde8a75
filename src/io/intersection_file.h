#pragma once

#include <filesystem>

#include "core/alignment/intersection_points.h"
#include "core/text_table.h"

namespace ferolin {

// A JD table file is a table file (table_file.h: GBK or UTF-8 CSV, header line first) of six columns:
// 交点号, X, Y, 半径, 第一缓和曲线长, 第二缓和曲线长. The first row below the header is the start point, the
// last the end point; their radius and spiral cells are empty or 0.

// An empty JD table: the header row only, six columns.
[[nodiscard]] TextTable EmptyIntersectionTable();

// The file's rows as a JD table of six columns (the file's own header line in row 0). Throws FileError
// naming the file when it cannot be opened, read or decoded.
[[nodiscard]] TextTable LoadIntersectionTableFile(const std::filesystem::path& file);

// The file's points, parsed. Throws FileError as above, IntersectionError naming the point for a cell
// that is not a number, and for an empty line with points after it ("第5行是空行，其后第6行还有数据…").
[[nodiscard]] IntersectionTable ReadIntersectionFile(const std::filesystem::path& file);

}  // namespace ferolin
