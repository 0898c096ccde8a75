// The workbook's number formats on arbitrary codes and numbers: a shown text of bounded length or none,
// nothing for a code longer than spreadsheets allow, and every date typed reads back from its edit text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "workbook/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ferolin::workbook;
    if (size < sizeof(double)) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const std::string_view code(reinterpret_cast<const char*>(data) + sizeof value, size - sizeof value);
    std::size_t characters = 0;
    for (const char c : code) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;

    const auto shown = FormatNumber(value, code);
    const bool date = IsDateFormat(code);
    const bool day = ShowsDay(code);
    if (day && !date) std::abort();
    if (characters > kMostFormatCode && (shown || date)) std::abort();
    // Each character of a code shows as at most a weekday's or a month's name, and the number's digits.
    if (shown && shown->size() > 4096) std::abort();

    if (const auto typed = ParseDateText(code)) {
        if (!(typed->serial >= 1) || !std::isfinite(typed->serial)) std::abort();
        const auto edit = DateEditText(typed->serial);
        if (!edit) std::abort();
        const auto back = ParseDateText(*edit);
        if (!back || back->serial != typed->serial) std::abort();
    }
    (void)DateEditText(value);
    return 0;
}
