#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx_cell.h"

namespace ferolin {

// A workbook written as its own .xlsx package, for large generated reports: the worksheets are rendered
// and compressed in pieces of rows on all cores, and written to the file in order, so memory holds only
// the pieces in flight, never a whole worksheet. Texts are stored in their cells; numbers in their
// shortest exact form. The file is replaced only by commit(); until then, and on any failure, an
// existing file stays as it was. Throws FileError (naming the file and the reason).
class ParallelXlsxWriter {
public:
    // Fills `cells` with row `row` (from 0) of a worksheet, from column A. Called from several threads
    // at once (for different rows), only during commit().
    using RowSource = std::function<void(std::size_t row, std::vector<XlsxCell>& cells)>;

    explicit ParallelXlsxWriter(const std::filesystem::path& file);
    ~ParallelXlsxWriter();
    ParallelXlsxWriter(const ParallelXlsxWriter&) = delete;
    ParallelXlsxWriter& operator=(const ParallelXlsxWriter&) = delete;

    // Adds a worksheet of `rows` rows after the others. The name must be unique in the workbook, at most
    // 31 characters and without []:*?/\ (XlsxSheetName makes one). Throws FileError for a bad name or
    // more rows than a worksheet holds.
    void addSheet(std::string_view name, std::size_t rows, RowSource source);
    // Writes the workbook and puts it in place of the file.
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ferolin
