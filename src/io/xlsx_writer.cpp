#include "io/xlsx_writer.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>

#include <limits>
#include <map>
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
    // In constant-memory mode, keeping its row store in `folder`.
    Workbook(const char* path, const char* folder) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(folder);
        workbook_ = workbook_new_opt(path, &options);
    }
    ~Workbook() {
        if (workbook_ != nullptr) workbook_close(workbook_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    [[nodiscard]] lxw_workbook* get() const noexcept { return workbook_; }
    lxw_error close() { return workbook_close(std::exchange(workbook_, nullptr)); }

private:
    lxw_workbook* workbook_ = nullptr;
};

// libxlsxwriter writes numbers with printf, which follows the locale: under a locale with a decimal
// comma the file would hold "404424,426" and no program could read it. The C number format is set for
// this thread only while the workbook is written: this thread's locale with the C number format, made
// once per workbook (UseLocale puts it in force, cheaply, around each piece of writing).
class CNumericLocale {
public:
    CNumericLocale() {
        const locale_t current = duplocale(uselocale(static_cast<locale_t>(0)));
        if (current == static_cast<locale_t>(0)) return;
        c_ = newlocale(LC_NUMERIC_MASK, "C", current);
        if (c_ == static_cast<locale_t>(0)) freelocale(current);
    }
    ~CNumericLocale() {
        if (c_ != static_cast<locale_t>(0)) freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

    [[nodiscard]] locale_t get() const noexcept { return c_; }

private:
    locale_t c_ = static_cast<locale_t>(0);
};

// Puts a locale in force for this thread while it lives (nothing for a locale that could not be made).
class UseLocale {
public:
    explicit UseLocale(locale_t locale) {
        if (locale != static_cast<locale_t>(0)) previous_ = uselocale(locale);
    }
    ~UseLocale() {
        if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
    }
    UseLocale(const UseLocale&) = delete;
    UseLocale& operator=(const UseLocale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

// libxlsxwriter prints its own "[ERROR]" lines to standard error (naming the temporary file) before it
// returns an error code; the program reports the failure in one line of its own. Standard error points
// to /dev/null while the workbook is built and written.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// The reason of a failed close: the system's, when it says what went wrong (a full disk), which the
// library's generic text does not.
std::string closeFailure(lxw_error error, int systemError) {
    switch (systemError) {
        case ENOSPC:
        case EDQUOT:
        case EIO:
        case EACCES:
        case EROFS:
        case EFBIG: return SystemErrorText(systemError);
        default: return lxw_strerror(error);
    }
}

// Writes one cell (rows and columns from 0); the message of a failed write names the cell.
void writeCell(lxw_worksheet* sheet, std::size_t r, std::size_t c, const XlsxCell& cell, const std::string& name,
               lxw_format* format = nullptr) {
    auto check = [&](lxw_error error) {
        if (error != LXW_NO_ERROR) {
            throw FileError("无法保存文件" + name + "：第" + std::to_string(r + 1) + "行第" + std::to_string(c + 1) +
                            "列无法写入（" + lxw_strerror(error) + "）");
        }
    };
    const auto row = static_cast<lxw_row_t>(r);
    const auto column = static_cast<lxw_col_t>(c);
    switch (cell.kind) {
        case XlsxCell::Kind::Empty: break;
        case XlsxCell::Kind::Number: check(worksheet_write_number(sheet, row, column, cell.number, format)); break;
        case XlsxCell::Kind::Text: check(worksheet_write_string(sheet, row, column, cell.text.c_str(), format)); break;
        case XlsxCell::Kind::Boolean:
            check(worksheet_write_boolean(sheet, row, column, cell.number != 0, format));
            break;
        case XlsxCell::Kind::Formula:
            if (!cell.cachedText.empty()) {
                check(worksheet_write_formula_str(sheet, row, column, cell.text.c_str(), format,
                                                  cell.cachedText.c_str()));
            } else {
                check(worksheet_write_formula_num(sheet, row, column, cell.text.c_str(), format, cell.number));
            }
            break;
    }
}

void writeRow(lxw_worksheet* sheet, std::size_t r, const std::vector<XlsxCell>& cells, const std::string& name) {
    for (std::size_t c = 0; c < cells.size() && c <= std::numeric_limits<lxw_col_t>::max(); ++c) {
        writeCell(sheet, r, c, cells[c], name);
    }
}

void closeAndCommit(Workbook& workbook, ReplacementFile& replacement, const std::string& name) {
    errno = 0;
    const lxw_error closed = workbook.close();
    const int systemError = errno;
    if (closed != LXW_NO_ERROR) throw FileError("无法保存文件" + name + "：" + closeFailure(closed, systemError));
    replacement.commit();
}

constexpr std::size_t kWorksheetRows = 1048576;

}  // namespace

namespace {

// Writes one worksheet named `sheetName` through `fill` and puts the workbook in place of the file.
template <typename Fill>
void writeWorkbook(const std::filesystem::path& file, const std::string& name, std::string_view sheetName,
                   const Fill& fill) {
    ReplacementFile replacement(file);
    const CNumericLocale numbers;
    const UseLocale use(numbers.get());
    const QuietStandardError quiet;
    Workbook workbook(replacement.temporaryPath().c_str());
    if (workbook.get() == nullptr) throw FileError("无法保存文件" + name + "：无法创建工作簿");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), std::string(sheetName).c_str());
    if (sheet == nullptr) throw FileError("无法保存文件" + name + "：无法创建工作表");
    fill(sheet);
    closeAndCommit(workbook, replacement, name);
}

}  // namespace

void WriteXlsxFile(const std::filesystem::path& file, const XlsxRows& rows, std::string_view sheetName) {
    const std::string name = QuotedFileName(file.string());
    if (rows.size() > kWorksheetRows) throw FileError("无法保存文件" + name + "：行数超过工作表的上限1048576");
    writeWorkbook(file, name, sheetName, [&](lxw_worksheet* sheet) {
        for (std::size_t r = 0; r < rows.size(); ++r) writeRow(sheet, r, rows[r], name);
    });
}

namespace {

void checkPlaces(const std::vector<XlsxPlacedCell>& cells, const std::string& name) {
    constexpr std::size_t kWorksheetColumns = 16384;
    for (const XlsxPlacedCell& c : cells) {
        if (c.row < 1 || static_cast<std::size_t>(c.row) > kWorksheetRows || c.column < 1 ||
            static_cast<std::size_t>(c.column) > kWorksheetColumns) {
            throw FileError("无法保存文件" + name + "：第" + std::to_string(c.row) + "行第" + std::to_string(c.column) +
                            "列不在工作表范围内");
        }
    }
}

}  // namespace

void WriteXlsxFile(const std::filesystem::path& file, const std::vector<XlsxPlacedCell>& cells,
                   std::string_view sheetName) {
    WriteXlsxFile(file, std::vector<XlsxSheetCells>{{std::string(sheetName), cells}});
}

void WriteXlsxFile(const std::filesystem::path& file, const std::vector<XlsxSheetCells>& sheets) {
    const std::string name = QuotedFileName(file.string());
    if (sheets.empty()) throw FileError("无法保存文件" + name + "：工作簿中没有工作表");
    for (const XlsxSheetCells& sheet : sheets) checkPlaces(sheet.cells, name);
    ReplacementFile replacement(file);
    const CNumericLocale numbers;
    const UseLocale use(numbers.get());
    const QuietStandardError quiet;
    Workbook workbook(replacement.temporaryPath().c_str());
    if (workbook.get() == nullptr) throw FileError("无法保存文件" + name + "：无法创建工作簿");
    // One format object per number format code, shared by every cell that has it.
    std::map<std::string, lxw_format*, std::less<>> formats;
    const auto formatFor = [&](const std::string& code) -> lxw_format* {
        if (code.empty()) return nullptr;
        if (const auto found = formats.find(code); found != formats.end()) return found->second;
        lxw_format* format = workbook_add_format(workbook.get());
        if (format == nullptr) throw FileError("无法保存文件" + name + "：无法创建数字格式");
        if (const int id = XlsxBuiltinFormatId(code); id > 0) {
            format_set_num_format_index(format, static_cast<uint8_t>(id));
        } else {
            format_set_num_format(format, code.c_str());
        }
        formats.emplace(code, format);
        return format;
    };
    for (const XlsxSheetCells& sheetCells : sheets) {
        if (workbook_validate_sheet_name(workbook.get(), sheetCells.name.c_str()) != LXW_NO_ERROR) {
            throw FileError("无法保存文件" + name + "：工作表名“" + sheetCells.name +
                            "”不能使用（重复、太长或含有不允许的字符）");
        }
        lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetCells.name.c_str());
        if (sheet == nullptr) throw FileError("无法保存文件" + name + "：无法创建工作表“" + sheetCells.name + "”");
        for (const XlsxPlacedCell& c : sheetCells.cells) {
            writeCell(sheet, static_cast<std::size_t>(c.row - 1), static_cast<std::size_t>(c.column - 1), c.cell, name,
                      formatFor(c.format));
        }
    }
    closeAndCommit(workbook, replacement, name);
}

struct XlsxStreamWriter::State {
    State(const std::filesystem::path& file)
        : name(QuotedFileName(file.string())),
          replacement(file),
          folder(replacement.temporaryPath().parent_path().string()),
          workbook(replacement.temporaryPath().c_str(), folder.c_str()) {}
    CNumericLocale numbers;  // made once for the workbook's rows
    std::string name;
    ReplacementFile replacement;
    std::string folder;  // the row store goes beside the target, not into a small /tmp
    Workbook workbook;
    lxw_worksheet* sheet = nullptr;
    std::size_t rows = 0;
};

XlsxStreamWriter::XlsxStreamWriter(const std::filesystem::path& file, std::string_view sheetName) {
    const QuietStandardError quiet;
    state_ = std::make_unique<State>(file);
    const UseLocale use(state_->numbers.get());
    if (state_->workbook.get() == nullptr) throw FileError("无法保存文件" + state_->name + "：无法创建工作簿");
    state_->sheet = workbook_add_worksheet(state_->workbook.get(), std::string(sheetName).c_str());
    if (state_->sheet == nullptr) throw FileError("无法保存文件" + state_->name + "：无法创建工作表");
}

XlsxStreamWriter::~XlsxStreamWriter() {
    // An unfinished workbook is closed quietly; the replacement then removes its temporary file.
    if (state_) {
        const QuietStandardError quiet;
        state_.reset();
    }
}

void XlsxStreamWriter::addRow(const std::vector<XlsxCell>& cells) {
    if (state_->rows >= kWorksheetRows) {
        throw FileError("无法保存文件" + state_->name + "：行数超过工作表的上限1048576");
    }
    // A row costs a few microseconds: nothing process-wide is done for it. A failed cell write comes back
    // as an error code (the program's own message); the library prints nothing for it.
    const UseLocale use(state_->numbers.get());
    writeRow(state_->sheet, state_->rows, cells, state_->name);
    ++state_->rows;
}

void XlsxStreamWriter::addSheet(std::string_view sheetName) {
    const UseLocale use(state_->numbers.get());
    const QuietStandardError quiet;
    const std::string name(sheetName);
    if (workbook_validate_sheet_name(state_->workbook.get(), name.c_str()) != LXW_NO_ERROR) {
        throw FileError("无法保存文件" + state_->name + "：工作表名“" + name +
                        "”不能使用（重复、太长或含有不允许的字符）");
    }
    lxw_worksheet* sheet = workbook_add_worksheet(state_->workbook.get(), name.c_str());
    if (sheet == nullptr) throw FileError("无法保存文件" + state_->name + "：无法创建工作表“" + name + "”");
    state_->sheet = sheet;
    state_->rows = 0;
}

std::string XlsxSheetName(std::string_view text) {
    std::string name;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < 31;) {
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        const std::string_view character = text.substr(i, length);
        const bool bad =
            character.size() == 1 && (std::string_view("[]:*?/\\").find(character[0]) != std::string_view::npos ||
                                      static_cast<unsigned char>(character[0]) < 0x20);
        name += bad ? std::string("_") : std::string(character);
        i += length;
        ++characters;
    }
    // A name may not begin or end with an apostrophe.
    if (!name.empty() && name.front() == '\'') name.front() = '_';
    if (!name.empty() && name.back() == '\'') name.back() = '_';
    return name.empty() ? "Sheet" : name;
}

void XlsxStreamWriter::commit() {
    const UseLocale use(state_->numbers.get());
    const QuietStandardError quiet;
    closeAndCommit(state_->workbook, state_->replacement, state_->name);
}

}  // namespace ferolin
