/*
 * Maps the built-in number-format ids to their codes and back, by a linear scan of one fixed
 * table. XlsxBuiltinFormat gives the code for an id, or an empty view for an id the table lacks
 * (id 0 also gives empty). XlsxBuiltinFormatId gives 0 for an empty code or "General", the id of
 * an exact match, or -1.
 */
#include <array>
#include <string_view>
#include <utility>

#include "io/xlsx_cell.h"

namespace ferolin {
namespace {

// The number formats every .xlsx reader knows by id without the file spelling them out.
constexpr std::array<std::pair<int, std::string_view>, 28> kBuiltinFormats{{
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
    {0, ""},
}};

}  // namespace

std::string_view XlsxBuiltinFormat(int id) {
    for (const auto& [builtin, code] : kBuiltinFormats) {
        if (builtin == id) return code;
    }
    return {};
}

int XlsxBuiltinFormatId(std::string_view code) {
    if (code.empty() || code == "General") return 0;
    for (const auto& [builtin, text] : kBuiltinFormats) {
        // The id-0 entry has empty text, so it is skipped here; an empty code has already been
        // answered with 0 above.
        if (builtin != 0 && text == code) return builtin;
    }
    return -1;
}

}  // namespace ferolin
