#include "io/xlsx_writer.h"

#include <locale.h>
#include <xlsxwriter.h>

#include <limits>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/numbers.h"
#include "io/file_error.h"
#include "io/replacement_file.h"

namespace ferolin {

XlsxCell XlsxCell::Typed(std::string_view text) {
    if (text.empty()) return {};
    if (text.front() == '=') return {Kind::Formula, 0, std::string(text), {}};
    try {
        return Numeric(TextToNumber(text));
    } catch (const ConversionError&) {
        return Plain(text);
    }
}

namespace {

// Closes (and frees) the workbook on every path; the first close writes the file.
class Workbook {
public:
    explicit Workbook(const char* path) : workbook_(workbook_new(path)) {}
    ~Workbook() {
        if (workbook_ != nullptr) workbook_close(workbook_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    [[nodiscard]] lxw_workbook* get() const noexcept { return workbook_; }
    lxw_error close() { return workbook_close(std::exchange(workbook_, nullptr)); }

private:
    lxw_workbook* workbook_;
};

// libxlsxwriter writes numbers with printf, which follows the locale: under a locale with a decimal
// comma the file would hold "404424,426" and no program could read it. The C number format is set for
// this thread only while the workbook is written.
class CNumericLocale {
public:
    CNumericLocale() {
        const locale_t current = duplocale(uselocale(static_cast<locale_t>(0)));
        if (current == static_cast<locale_t>(0)) return;
        c_ = newlocale(LC_NUMERIC_MASK, "C", current);
        if (c_ == static_cast<locale_t>(0)) {
            freelocale(current);
            return;
        }
        previous_ = uselocale(c_);
    }
    ~CNumericLocale() {
        if (c_ == static_cast<locale_t>(0)) return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace

void WriteXlsxFile(const std::filesystem::path& file, const XlsxRows& rows, std::string_view sheetName) {
    const std::string name = QuotedFileName(file.string());
    if (rows.size() > 1048576) throw FileError("无法保存文件" + name + "：行数超过工作表的上限1048576");
    ReplacementFile replacement(file);
    const CNumericLocale numbers;
    Workbook workbook(replacement.temporaryPath().c_str());
    if (workbook.get() == nullptr) throw FileError("无法保存文件" + name + "：无法创建工作簿");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), std::string(sheetName).c_str());
    if (sheet == nullptr) throw FileError("无法保存文件" + name + "：无法创建工作表");

    auto check = [&](lxw_error error, std::size_t row, std::size_t column) {
        if (error != LXW_NO_ERROR) {
            throw FileError("无法保存文件" + name + "：第" + std::to_string(row + 1) + "行第" +
                            std::to_string(column + 1) + "列无法写入（" + lxw_strerror(error) + "）");
        }
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > std::numeric_limits<lxw_col_t>::max()) break;
            const auto column = static_cast<lxw_col_t>(c);
            const XlsxCell& cell = rows[r][c];
            switch (cell.kind) {
                case XlsxCell::Kind::Empty: break;
                case XlsxCell::Kind::Number:
                    check(worksheet_write_number(sheet, row, column, cell.number, nullptr), r, c);
                    break;
                case XlsxCell::Kind::Text:
                    check(worksheet_write_string(sheet, row, column, cell.text.c_str(), nullptr), r, c);
                    break;
                case XlsxCell::Kind::Boolean:
                    check(worksheet_write_boolean(sheet, row, column, cell.number != 0, nullptr), r, c);
                    break;
                case XlsxCell::Kind::Formula:
                    if (!cell.cachedText.empty()) {
                        check(worksheet_write_formula_str(sheet, row, column, cell.text.c_str(), nullptr,
                                                          cell.cachedText.c_str()),
                              r, c);
                    } else {
                        check(worksheet_write_formula_num(sheet, row, column, cell.text.c_str(), nullptr,
                                                          cell.number),
                              r, c);
                    }
                    break;
            }
        }
    }
    const lxw_error closed = workbook.close();
    if (closed != LXW_NO_ERROR) throw FileError("无法保存文件" + name + "：" + lxw_strerror(closed));
    replacement.commit();
}

}  // namespace ferolin
