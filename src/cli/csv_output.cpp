#include "cli/csv_output.h"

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

void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line.push_back(',');
        const std::string& f = fields[i];
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            line.append(f);
            continue;
        }
        line.push_back('"');
        for (const char c : f) {
            if (c == '"') line.push_back('"');
            line.push_back(c);
        }
        line.push_back('"');
    }
    line.push_back('\n');
    out << line;
}

}  // namespace ferolin::cli
