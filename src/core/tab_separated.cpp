/*
 * Splits separated text into rows of cells in one pass and writes a block back so that the same
 * parser reads it again. ParseSeparated builds the current cell and row as it scans: a separator
 * closes the cell, a line end closes the row through endRow, and a quote at a cell's start
 * consumes the whole quoted run. SeparatedText quotes only the cells that would otherwise split or
 * end early. The tab functions fix the separator, and "\n" as the line end for writing.
 */
#include "core/tab_separated.h"

namespace ferolin {

CellBlock ParseSeparated(std::string_view text, char separator) {
    CellBlock block;
    std::vector<std::string> row;
    std::string cell;
    // Keeps a trailing line end from adding a row: "a\n" and "a" both give one row, the first
    // through the line end and the second through the final check after the loop.
    bool rowOpen = false;  // something of the current row has been read
    std::size_t i = 0;
    const auto endRow = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        block.push_back(std::move(row));
        row.clear();
        rowOpen = false;
    };
    while (i < text.size()) {
        const char c = text[i];
        // A quote anywhere later in a cell is kept as a plain character, so ab"c stays one cell
        // reading ab"c.
        if (c == '"' && cell.empty()) {
            // A quoted cell: only spreadsheet programs write these, for cells with separators, line ends
            // or quotes. An unclosed quote takes the rest of the text as it stands.
            std::size_t j = i + 1;
            std::string quoted;
            bool closed = false;
            while (j < text.size()) {
                if (text[j] == '"') {
                    // A doubled quote inside stands for one quote: "a""b" gives a"b.
                    if (j + 1 < text.size() && text[j + 1] == '"') {
                        quoted += '"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += text[j++];
            }
            if (closed) {
                cell = std::move(quoted);
                i = j;
            } else {
                // Without a closing quote the cell keeps the opening quote and everything after
                // it, line ends and separators included.
                cell.assign(text.substr(i));
                i = text.size();
            }
            rowOpen = true;
            continue;
        }
        // A separator at the end of a line still leaves an empty last cell: "a\t\n" gives the row
        // {"a", ""}.
        if (c == separator) {
            row.push_back(std::move(cell));
            cell.clear();
            rowOpen = true;
            ++i;
        } else if (c == '\r' || c == '\n') {
            // An empty line gives a row holding one empty cell.
            endRow();
            // "\r\n" is one line end, so it does not produce an extra empty row.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            cell += c;
            rowOpen = true;
            ++i;
        }
    }
    if (rowOpen) endRow();
    return block;
}

CellBlock ParseTabSeparated(std::string_view text) { return ParseSeparated(text, '\t'); }

std::string SeparatedText(const CellBlock& block, char separator, std::string_view lineEnd) {
    // The closing '\0' lets find_first_of read this array as a C string.
    const char mustQuote[] = {separator, '\r', '\n', '"', '\0'};
    std::string out;
    for (const auto& row : block) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += separator;
            const std::string& cell = row[c];
            if (cell.find_first_of(mustQuote) == std::string::npos) {
                out += cell;
                continue;
            }
            out += '"';
            for (const char ch : cell) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
        // The last row also ends in lineEnd, which the parser reads as adding no row.
        out += lineEnd;
    }
    return out;
}

std::string TabSeparatedText(const CellBlock& block) { return SeparatedText(block, '\t', "\n"); }

}  // namespace ferolin
