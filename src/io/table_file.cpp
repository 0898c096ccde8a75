#include "io/table_file.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/file_error.h"
#include "io/gbk.h"
#include "io/replacement_file.h"
#include "io/whole_file.h"

namespace ferolin {
namespace {

// A table file is a few kilobytes; anything this large was chosen by mistake and is refused before it
// can exhaust the memory (every row of a table costs far more than its line in the file).
constexpr std::size_t kMaxTableFileBytes = 64u * 1024u * 1024u;
constexpr std::size_t kMaxTableFileLines = 1048576;

bool isBlank(char c) noexcept {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// Calls `line(text)` for every line, in order, until it returns false. Lines end at CR, LF or CR LF; a
// final line end adds no empty line.
template <class Line>
void forEachLine(std::string_view text, Line&& line) {
    std::size_t start = 0;
    while (start < text.size()) {
        // A plain scan: find_first_of would look each character up in the set of two.
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (end == text.size()) {
            line(text.substr(start));
            return;
        }
        if (!line(text.substr(start, end - start))) return;
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

std::size_t lineCount(std::string_view text) {
    std::size_t count = 0;
    forEachLine(text, [&count](std::string_view) {
        ++count;
        return true;
    });
    return count;
}

// Splits one line into fields. Text from other programs may be quoted badly: a quote that is never
// closed takes the rest of the line, and text right after a closing quote joins the field, so no
// input loses the following fields or lines.
// The fields go into `fields`, whose strings are reused (a file of a million rows then costs no
// allocation a cell); `count` receives their number. At most `limit` fields are kept, the rest are
// skipped.
void splitFields(std::string_view line, std::vector<std::string>& fields, std::size_t& count, std::size_t limit) {
    count = 0;
    const auto next = [&fields, &count, limit]() -> std::string* {
        if (count >= limit) return nullptr;
        if (fields.size() <= count) fields.emplace_back();
        std::string& f = fields[count++];
        f.clear();
        return &f;
    };
    std::string skipped;
    std::size_t pos = 0;
    const std::size_t n = line.size();
    auto skipBlanks = [&] {
        while (pos < n && isBlank(line[pos])) ++pos;
    };
    skipBlanks();
    while (pos < n) {
        std::string* kept = next();
        std::string& field = kept != nullptr ? *kept : (skipped.clear(), skipped);
        if (line[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < n) {
                const std::size_t quote = line.find('"', pos);
                if (quote == std::string_view::npos) {
                    field.append(line.substr(pos));
                    pos = n;
                    break;
                }
                field.append(line.substr(pos, quote - pos));
                if (quote + 1 < n && line[quote + 1] == '"') {
                    field.push_back('"');
                    pos = quote + 2;
                } else {
                    pos = quote + 1;
                    closed = true;
                    break;
                }
            }
            if (closed) {
                while (pos < n && line[pos] != ',' && !isBlank(line[pos])) field.push_back(line[pos++]);
            }
        } else {
            const std::size_t start = pos;
            while (pos < n && line[pos] != ',' && !isBlank(line[pos])) ++pos;
            field.assign(line.substr(start, pos - start));
        }
        skipBlanks();
        if (pos < n && line[pos] == ',') {
            ++pos;
            // Only a comma that is the very last character opens one more, empty field; blanks after a
            // final comma are dropped like any blanks between fields.
            if (pos == n) (void)next();
            skipBlanks();
        }
    }
}

std::size_t lineNumberAt(std::string_view bytes, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    }
    return line;
}

std::string cellPlace(int row, int column) {
    return "表格第" + std::to_string(row + 1) + "行第" + std::to_string(column + 1) + "列（表头为第1行）";
}

// Appends one cell in GBK (or in UTF-8 when gbk is false), quoted when it must be. Throws FileError for a
// cell that cannot be stored.
void appendCell(std::string& out, const std::string& cell, int row, int column, const std::string& name, bool gbk) {
    if (cell.empty()) return;
    if (cell.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        // The reader ends a line at CR or LF and the text at NUL, so such a cell could not come back.
        throw FileError("无法保存文件" + name + "：" + cellPlace(row, column) +
                        "含有换行符或空字符，表格文件无法保存；文件未写入");
    }
    auto encoded = gbk ? Utf8ToGbk(cell) : std::optional<std::string>(cell);
    if (!encoded) {
        const auto character = FirstCharacterNotInGbk(cell);
        const std::string what =
            character && IsValidUtf8(*character) ? "GBK编码无法表示的字符“" + *character + "”" : "无效的UTF-8文字";
        throw FileError("无法保存文件" + name + "：" + cellPlace(row, column) + "含有" + what + "；文件未写入");
    }
    // A file that begins with EF BB BF reads as UTF-8 with a byte-order mark: GBK text whose first bytes
    // happen to be those (锘 縝 ...) is quoted, so that the file begins with the quote.
    bool quote = row == 0 && column == 0 && encoded->starts_with("\xEF\xBB\xBF");
    for (const char c : *encoded) {
        if (c == '"' || c == ',' || isBlank(c)) {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(*encoded);
        return;
    }
    out.push_back('"');
    for (const char c : *encoded) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// The whole file's text: every row, CR LF after each, cells in GBK or in UTF-8.
std::string tableText(const TextTable& table, const std::string& name, bool gbk) {
    std::string out;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            if (column > 0) out.push_back(',');
            appendCell(out, table.cell(row, column), row, column, name, gbk);
        }
        out.append("\r\n");
    }
    return out;
}

// The file's text as UTF-8, ended at the first NUL: a view of the file's own bytes where they are UTF-8
// already, else the decoded copy it holds, so that a large file is held once. Throws FileError as
// LoadTableFile does.
class TableText {
public:
    TableText(const std::filesystem::path& file, const std::string& name)
        : bytes_(ReadWholeFile(file, kMaxTableFileBytes, "文件太大（超过64 MB），不是表格文件")) {
        std::string_view bytes = bytes_;
        // Text ends at the first NUL byte (a UTF-16 file is the usual source of NULs: say so).
        if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
            throw FileError("无法读取文件" + name + "：文件是UTF-16编码，请另存为GBK或UTF-8编码的文本");
        }
        if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
        if (const auto utf8 = Utf8FileText(bytes)) {
            text_ = *utf8;
            return;
        }
        auto decoded = DecodeFileText(bytes);
        if (!decoded) {
            const std::size_t offset = bytes.starts_with("\xEF\xBB\xBF") ? 0 : InvalidGbkOffset(bytes).value_or(0);
            throw FileError("无法读取文件" + name + "：第" + std::to_string(lineNumberAt(bytes, offset)) +
                            "行含有无效的字节，文件既不是GBK也不是UTF-8编码的文本");
        }
        decoded_ = std::move(decoded->text);
        text_ = decoded_;
    }

    [[nodiscard]] std::string_view text() const { return text_; }

private:
    std::string bytes_;
    std::string decoded_;
    std::string_view text_;
};

// Throws FileError when the text has more lines than a table may hold; gives the line count.
std::size_t checkedLineCount(std::string_view text, const std::string& name) {
    const std::size_t lines = lineCount(text);
    if (lines > kMaxTableFileLines) {
        throw FileError("无法打开文件" + name + "：文件有" + std::to_string(lines) + "行，超过表格的上限" +
                        std::to_string(kMaxTableFileLines) + "行");
    }
    return lines;
}

// Puts one line's fields into cells[0..columns) as a table row receives them: an empty field reads as
// one blank, cells beyond a short line are empty, fields beyond the column count are dropped.
void lineToCells(std::string_view line, std::vector<std::string>& cells, std::size_t columns) {
    std::size_t count = 0;
    splitFields(line, cells, count, columns);
    cells.resize(columns);
    for (std::size_t column = 0; column < columns; ++column) {
        if (column >= count) {
            cells[column].clear();
        } else if (cells[column].empty()) {
            cells[column] = " ";
        }
    }
}

}  // namespace

void LoadTableFile(TextTable& table, const std::filesystem::path& file) {
    const std::string name = QuotedFileName(file.string());
    const TableText read(file, name);
    const std::string_view text = read.text();
    const std::size_t lines = checkedLineCount(text, name);
    if (lines == 0) {
        table.setRowCount(1);  // shrinking keeps row 0 and cannot fail
        return;
    }
    const int columns = table.columnCount();
    TextTable result(static_cast<int>(lines), columns);
    std::vector<std::string> cells;
    int row = 0;
    forEachLine(text, [&](std::string_view line) {
        lineToCells(line, cells, static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            const std::string& cell = cells[static_cast<std::size_t>(column)];
            if (!cell.empty()) result.setCell(row, column, cell);
        }
        ++row;
        return true;
    });
    table = std::move(result);
}

void ReadTableFileRows(const std::filesystem::path& file, int columns,
                       const std::function<bool(std::size_t, std::size_t, const std::vector<std::string>&)>& row) {
    const std::string name = QuotedFileName(file.string());
    const TableText read(file, name);
    const std::string_view text = read.text();
    const std::size_t lines = checkedLineCount(text, name);
    std::vector<std::string> cells;
    std::size_t index = 0;
    forEachLine(text, [&](std::string_view line) {
        lineToCells(line, cells, static_cast<std::size_t>(columns));
        return row(index++, lines, cells);
    });
}

std::string TableFileBytes(const TextTable& table, const std::string& name) {
    std::string out = tableText(table, name, true);
    // GBK bytes that happen to form valid UTF-8 with a three-byte character (鐩寸嚎 is the UTF-8 of 直线)
    // would read back as that UTF-8 text. Such a table is written in UTF-8 behind a byte-order mark
    // instead, which reads back unchanged here and in spreadsheet programs.
    if (const auto read = DecodeFileText(out); !read || read->encoding == TextEncoding::Utf8) {
        out = "\xEF\xBB\xBF" + tableText(table, name, false);
    }
    return out;
}

void SaveTableFile(const TextTable& table, const std::filesystem::path& file) {
    const std::string name = QuotedFileName(file.string());
    if (file.empty()) throw FileError("无法保存文件：没有给出文件名");

    // Every cell is converted before anything touches the disk, so a bad cell writes nothing.
    const std::string out = TableFileBytes(table, name);

    ReplacementFile replacement(file);
    replacement.write(out);
    replacement.commit();
}

}  // namespace ferolin
