#include "cli/csv_output.h"

#include <algorithm>

#include "cli/printable.h"

namespace ferolin::cli {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as spreadsheet programs read one: a sign, digits with a point, an exponent.
bool isPlainNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) digits = true, ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) digits = true, ++i;
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == text.size() || !isDigit(text[i])) return false;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    return i == text.size();
}

}  // namespace

std::string CsvText(std::string_view text) {
    std::string field = EscapeControls(text);
    if (!field.empty() && std::string_view("=+-@").find(field.front()) != std::string_view::npos &&
        !isPlainNumber(field)) {
        field.insert(field.begin(), '\'');
    }
    return field;
}

void AppendCsvField(std::string& line, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(field);
        return;
    }
    line.push_back('"');
    for (const char c : field) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

void AppendCsvText(std::string& line, std::string_view text) {
    // Most names hold no control character (C0, DEL, or C1, whose UTF-8 begins with C2) and do not
    // begin like a formula: those go in as they are.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || b == 0xC2;
    });
    if (plain && (text.empty() || std::string_view("=+-@").find(text.front()) == std::string_view::npos)) {
        AppendCsvField(line, text);
    } else {
        AppendCsvField(line, CsvText(text));
    }
}

void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line.push_back(',');
        AppendCsvField(line, fields[i]);
    }
    line.push_back('\n');
    out << line;
}

}  // namespace ferolin::cli
