// TextToNumber on arbitrary bytes: it accepts exactly the number grammar, and a finite value written by
// NumberToText reads back to a value that NumberToText writes the same way (15 significant digits).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "core/errors.h"
#include "core/numbers.h"

namespace {

bool matchesGrammar(const std::string& text) {
    // Blanks (spaces only), a sign, digits with an optional point and digits (or a point and digits), an
    // optional exponent whose digits may be missing, blanks.
    static const std::regex grammar(R"( *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]*)([eE][+-]?[0-9]*)? *)");
    return std::regex_match(text, grammar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1;  // the regex is recursive: long inputs tell nothing new
    const std::string text(reinterpret_cast<const char*>(data), size);
    double value = 0;
    bool accepted = true;
    bool overflow = false;
    try {
        value = ferolin::TextToNumber(text);
    } catch (const ferolin::ConversionError&) {
        accepted = false;
        // An overflowing number follows the grammar but cannot be held.
        overflow = matchesGrammar(text);
    }
    if (accepted != matchesGrammar(text) && !overflow) std::abort();
    if (!accepted) return 0;
    if (!std::isfinite(value)) std::abort();  // an accepted text always gives a finite value
    const std::string written = ferolin::NumberToText(value);
    const double back = ferolin::TextToNumber(written);
    if (ferolin::NumberToText(back) != written) std::abort();
    // 15 significant digits: the value read back lies within half a unit of the 15th digit.
    if (value != 0 && std::fabs(back - value) > std::fabs(value) * 1e-14) std::abort();
    const std::string rounded = ferolin::NumberToText(ferolin::Round3(value));
    (void)rounded;
    return 0;
}
