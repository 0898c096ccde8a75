/*
 * Reads and writes station texts such as K12+345.678 and maps them to and from continuous chainage
 * along a line with chain breaks. The constructor walks the break table once, adding one Segment
 * per stretch after a break. Each segment holds its prefix, the station value it starts at, its
 * start chainage and how far its values reach. Breaks must come in chainage order, because
 * segmentAt finds a chainage's segment by binary search over the break chainages. label goes from
 * chainage to station text, and chainagesOf goes from a station to every chainage holding it.
 * Where a long break repeats stations, a '#n' suffix picks the pass.
 */
#include "core/stationing.h"

#include <algorithm>
#include <cmath>
#include <cctype>

#include "core/numbers.h"

namespace ferolin {
namespace {

// Stations within a micrometre are one station: the values of a table's texts are exact to far less, and
// the sums that turn a chainage into a station stray by far less again.
constexpr double kSame = 1e-6;
// Beyond this a label cannot keep its millimetres (and no alignment is this long).
constexpr double kLargest = 1e12;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Every parse failure quotes the text as typed and the accepted forms; [[noreturn]] lets callers
// end a branch with it.
[[noreturn]] void notAStation(std::string_view text, const std::string& why) {
    throw StationError("“" + std::string(text) + "”不是有效的桩号（" + why + "；应如K12+345.678、AK1+200或12345.678）");
}

// Empty text does not count as all digits, so an empty kilometre or metre part is rejected.
bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// "K12+345.678" -> 12345.678 read as one decimal, so the value is the double nearest to what was typed
// (12000 + 345.678 in floating point can miss it by a unit in the last place).
double kilometresAndMetres(std::string_view whole, std::string_view kilometres, std::string_view metres) {
    const std::size_t point = metres.find('.');
    const std::string_view integer = metres.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : metres.substr(point + 1);
    // Accepts '345', '345.678', '345.' and '.5'; rejects an empty metre part and any non-digit on
    // either side of the point.
    if ((integer.empty() && fraction.empty()) || (!integer.empty() && !allDigits(integer)) ||
        (!fraction.empty() && !allDigits(fraction)) || (integer.empty() && point == std::string_view::npos)) {
        notAStation(whole, "“+”后应为米数");
    }
    // Leading zeros do not count toward the three metre digits: '0345' is 345, while '1000' is
    // refused.
    std::string_view significant = integer;
    while (significant.size() > 1 && significant.front() == '0') significant.remove_prefix(1);
    if (significant.size() > 3) notAStation(whole, "“+”后的米数应小于1000");
    // Nine kilometre digits keep the joined value below kLargest: 999999999 km plus 999.999 m is
    // still under 1e12 m.
    if (kilometres.size() > 9) notAStation(whole, "公里数太大");
    // The metres are padded to three digits after the kilometres, so K12+5.6 becomes the single
    // decimal '12005.6'.
    std::string decimal(kilometres);
    decimal.append(3 - significant.size(), '0');
    decimal.append(significant);
    if (!fraction.empty()) decimal.append(".").append(fraction);
    return TextToNumber(decimal);
}

// Rounded to micrometres, the same scale as kSame, for the numbers in messages.
std::string numberText(double chainage) { return NumberToText(RoundTo(6, chainage)); }

std::string describe(const Stationing::Break& b) {
    return "断链表第" + std::to_string(b.row) + "行（" + FormatStation(b.back.prefix, b.back.value) + " = " +
           FormatStation(b.ahead.prefix, b.ahead.value) + "）";
}

}  // namespace

// After trimming, reads letters as the prefix (uppercased), an optional '#n' pass from 1 to 999
// without leading zeros, then the value. The value is either a plain number (only when there is no
// prefix) or [-]km+metres. For example, ' ak1+200 #2' gives prefix AK, pass 2 and value 1200.
StationText ParseStation(std::string_view text) {
    const std::string_view whole = trimmed(text);
    if (whole.empty()) throw StationError("桩号为空（应如K12+345.678、AK1+200或12345.678）");
    std::string_view rest = whole;
    StationText station;
    while (!rest.empty() && isLetter(rest.front())) {
        station.prefix.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(rest.front()))));
        rest.remove_prefix(1);
    }
    if (station.prefix.size() > 8) notAStation(whole, "冠号太长");
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        const std::string_view n = trimmed(rest.substr(hash + 1));
        if (!allDigits(n) || n.size() > 3 || n == "0" || n.front() == '0') {
            notAStation(whole, "“#”后应为第几处（1、2……）");
        }
        station.pass = std::stoi(std::string(n));
        rest = trimmed(rest.substr(0, hash));
    }
    if (station.prefix.empty()) {
        // A plain number of metres; its exponent may hold a "+", so it is tried before the "+" form.
        try {
            station.value = TextToNumber(rest);
            if (!std::isfinite(station.value) || std::abs(station.value) >= kLargest) notAStation(whole, "数值太大");
            return station;
        } catch (const ConversionError&) {}
    }
    const std::size_t plus = rest.find('+');
    if (plus == std::string_view::npos) notAStation(whole, station.prefix.empty() ? "不是数字" : "缺少“+”");
    std::string_view kilometres = rest.substr(0, plus);
    // The sign is applied to kilometres and metres together, so '-1+200' is -1200 and '-0+012.5'
    // is -12.5.
    const bool negative = !kilometres.empty() && kilometres.front() == '-';
    if (negative) kilometres.remove_prefix(1);
    if (!allDigits(kilometres)) notAStation(whole, "“+”前应为整公里数");
    station.value = kilometresAndMetres(whole, kilometres, rest.substr(plus + 1));
    if (negative) station.value = -station.value;
    return station;
}

std::string FormatStation(std::string_view prefix, double value, int decimals, StationDecimals mode) {
    decimals = std::clamp(decimals, 0, 9);
    if (!std::isfinite(value)) return NumberToText(value);
    const double rounded = RoundTo(decimals, value);
    // Beyond 1e12 a label cannot keep its decimals, so the bare number is written.
    if (std::abs(rounded) >= kLargest) return NumberToText(value);
    const double magnitude = std::abs(rounded);
    const double kilometres = std::floor(magnitude / 1000);
    // The subtraction leaves the metres a few units in the last place off their decimal (15089.403 - 15000
    // is 89.40300000000025): rounding again brings them back, and cannot reach 1000 since the whole was
    // rounded first.
    std::string metres = NumberToText(RoundTo(decimals, magnitude - kilometres * 1000));
    const std::size_t point = metres.find('.');
    const std::size_t integerDigits = point == std::string::npos ? metres.size() : point;
    if (integerDigits < 3) metres.insert(0, 3 - integerDigits, '0');
    if (mode == StationDecimals::Fixed && decimals > 0) {
        const std::size_t shown = point == std::string::npos ? 0 : metres.size() - metres.find('.') - 1;
        if (shown == 0) metres.push_back('.');
        metres.append(static_cast<std::size_t>(decimals) - std::min<std::size_t>(shown, decimals), '0');
    }
    // The sign follows the rounded value, so -0.0004 at 3 decimals rounds to zero and gets no
    // minus.
    return std::string(prefix) + (rounded < 0 ? "-" : "") + NumberToText(kilometres) + "+" + metres;
}

std::string StationLabel(double chainage, int decimals, StationDecimals mode) {
    return FormatStation("K", chainage, decimals, mode);
}

// segments_ must already hold the first segment, since segments_.back() is used before any push.
// The first break's chainage is its back value; later breaks add the distance from the previous
// ahead value. With K1+000=K1+050 and then K2+000=K1+980, the second break lies at 1000 + (2000 -
// 1050) = 1950.
Stationing::Stationing(const std::vector<ChainBreakRow>& rows, std::optional<ChainageRange> alignment) {
    int row = 0;
    for (const ChainBreakRow& r : rows) {
        ++row;
        // A row with both stations blank is skipped but still counts toward the row numbers in
        // messages.
        if (trimmed(r.back).empty() && trimmed(r.ahead).empty()) continue;
        const std::string where = "断链表第" + std::to_string(row) + "行：";
        const auto read = [&](const std::string& text, const char* what) {
            if (trimmed(text).empty()) throw StationError(where + what + "为空");
            try {
                StationText s = ParseStation(text);
                // Thrown inside the try, so the catch below prefixes it with the row and with
                // which station it was.
                if (s.pass != 0) throw StationError("不能带“#”");
                return s;
            } catch (const StationError& e) {
                throw StationError(where + what + e.what());
            }
        };
        if (breaks_.size() == kMostBreaks) {
            throw StationError("断链表超过" + std::to_string(kMostBreaks) + "个断链（第" + std::to_string(row) +
                               "行起）");
        }
        Break b;
        b.row = row;
        b.back = read(r.back, "断链前桩号");
        b.ahead = read(r.ahead, "断链后桩号");
        b.note = r.note;
        Segment& before = segments_.back();
        // The first break fixes the chainage origin, and its prefix, if it has one, becomes the
        // first segment's prefix.
        if (breaks_.empty()) {
            if (!b.back.prefix.empty()) before.prefix = b.back.prefix;
            b.chainage = b.back.value;
        } else {
            if (!b.back.prefix.empty() && b.back.prefix != before.prefix) {
                throw StationError(where + "断链前桩号" + FormatStation(b.back.prefix, b.back.value) +
                                   "的冠号应与上一行的断链后桩号相同（" + before.prefix + "）");
            }
            // Requiring the back value to exceed the previous ahead value keeps break chainages
            // strictly increasing, which segmentAt's binary search needs.
            if (!(b.back.value > before.firstValue)) {
                throw StationError(where + "断链前桩号" + FormatStation(before.prefix, b.back.value) +
                                   "应在上一行的断链后桩号" + FormatStation(before.prefix, before.firstValue) +
                                   "之后（断链应按里程顺序排列）");
            }
            b.chainage = before.start + (b.back.value - before.firstValue);
        }
        if (b.back.prefix.empty()) b.back.prefix = before.prefix;
        if (b.ahead.prefix.empty()) b.ahead.prefix = before.prefix;
        // When the alignment's range is known, a break outside it in either direction, allowing a
        // micrometre of slack, is refused.
        if (alignment && (b.chainage < std::min(alignment->start, alignment->end) - kSame ||
                          b.chainage > std::max(alignment->start, alignment->end) + kSame)) {
            throw StationError(where + "断链" + FormatStation(b.back.prefix, b.back.value) + "（连续里程" +
                               numberText(b.chainage) + "）在线路范围（连续里程" + numberText(alignment->start) + "～" +
                               numberText(alignment->end) + "）之外");
        }
        // The previous segment now ends at this back value; the new one starts at the ahead value
        // and break chainage and stays the open-ended last segment until a later row closes it.
        before.lastValue = b.back.value;
        before.openAbove = false;
        segments_.push_back(Segment{b.ahead.prefix, b.ahead.value, 0, b.chainage, false, true});
        rows_.push_back(r);
        breaks_.push_back(std::move(b));
    }
}

// upper_bound returns the first break strictly after chainage, so a chainage exactly at break k
// lands in segment k. With breaks at 1000 and 1950, chainage 1000 gives 1 and 999 gives 0.
std::size_t Stationing::segmentAt(double chainage) const {
    // Segment k (k >= 1) begins at break k: the break itself belongs to the stations after it.
    const auto after = std::upper_bound(breaks_.begin(), breaks_.end(), chainage,
                                        [](double c, const Break& b) { return c < b.chainage; });
    return static_cast<std::size_t>(after - breaks_.begin());
}

// An empty prefix matches any segment; closed ends get a micrometre of slack.
bool Stationing::holds(const Segment& s, std::string_view prefix, double value) const {
    return (prefix.empty() || s.prefix == prefix) && (s.openBelow || value >= s.firstValue - kSame) &&
           (s.openAbove || value <= s.lastValue + kSame);
}

// Counts the other segments that hold the same prefix and value, and those before k raise the
// pass. In the example with breaks at 1000 and 1950, chainage 1960 is K1+990 in the last segment.
// The middle segment (K1+050 to K2+000) also holds that value, so it is pass 2 of 2.
Stationing::Place Stationing::placeAt(double chainage) const {
    const std::size_t k = segmentAt(chainage);
    const Segment& s = segments_[k];
    Place place{s.prefix, s.firstValue + (chainage - s.start), 1, 1};
    for (std::size_t j = 0; j < segments_.size(); ++j) {
        if (j == k || !holds(segments_[j], s.prefix, place.value)) continue;
        ++place.passes;
        if (j < k) ++place.pass;
    }
    return place;
}

// Without breaks this gives a plain K label; otherwise it works like placeAt on the rounded value
// and appends '#pass' only when the station repeats, as in K1+990#2.
std::string Stationing::label(double chainage, int decimals, StationDecimals mode) const {
    if (!hasBreaks()) return StationLabel(chainage, decimals, mode);
    const std::size_t k = segmentAt(chainage);
    const Segment& s = segments_[k];
    // The pass is decided on the value as shown: a chainage just past the end of a repeated stretch that
    // rounds onto its last station is that station's second place, not its first.
    const double shown = RoundTo(std::clamp(decimals, 0, 9), s.firstValue + (chainage - s.start));
    int pass = 1;
    int passes = 1;
    for (std::size_t j = 0; j < segments_.size(); ++j) {
        if (j == k || !holds(segments_[j], s.prefix, shown)) continue;
        ++passes;
        if (j < k) ++pass;
    }
    std::string text = FormatStation(s.prefix, shown, decimals, mode);
    if (passes > 1) text += "#" + std::to_string(pass);
    return text;
}

// At a break, within a micrometre, both stations are written as back=ahead; elsewhere it returns
// the ordinary label.
std::string Stationing::labelWithBreak(double chainage, int decimals) const {
    for (const Break& b : breaks_) {
        if (std::abs(b.chainage - chainage) <= kSame) {
            return FormatStation(b.back.prefix, b.back.value, decimals) + "=" +
                   FormatStation(b.ahead.prefix, b.ahead.value, decimals);
        }
    }
    return label(chainage, decimals);
}

// Explains why no segment holds a station. The cases are an unknown prefix (listing the line's
// prefixes once each, in order of appearance), a value in the gap a short break skips, or a value
// that is otherwise off the line.
std::string Stationing::missing(const StationText& station) const {
    const std::string shown =
        FormatStation(station.prefix.empty() ? segments_.front().prefix : station.prefix, station.value);
    if (!station.prefix.empty() && std::none_of(segments_.begin(), segments_.end(),
                                                [&](const Segment& s) { return s.prefix == station.prefix; })) {
        std::vector<std::string> prefixes;
        for (const Segment& s : segments_) {
            if (std::find(prefixes.begin(), prefixes.end(), s.prefix) == prefixes.end()) prefixes.push_back(s.prefix);
        }
        std::string used;
        for (const std::string& p : prefixes) used += (used.empty() ? "" : "、") + p;
        return "桩号" + shown + "的冠号" + station.prefix + "不在本线上（本线的冠号：" + used + "）";
    }
    for (std::size_t k = 1; k < segments_.size(); ++k) {
        const Segment& before = segments_[k - 1];
        const Segment& after = segments_[k];
        const Break& b = breaks_[k - 1];
        const bool prefixBefore = station.prefix.empty() || before.prefix == station.prefix;
        const bool prefixAfter = station.prefix.empty() || after.prefix == station.prefix;
        // A short break leaves before.lastValue below after.firstValue, and the values strictly
        // between were never stationed: K1+000=K1+050 skips K1+020.
        if ((prefixBefore || prefixAfter) && station.value > before.lastValue && station.value < after.firstValue) {
            return "桩号" + shown + "在" + describe(b) + "短链" + numberText(-b.length()) + "米跳过的桩号之内，不存在";
        }
    }
    return "桩号" + shown + "不在本线的桩号之内";
}

// Collects each holding segment's chainage in segment order, dropping one within a micrometre of
// the previous, since a station at a break end can fall in both neighbours. Pass 0, meaning no
// '#', returns all of them; pass n returns only the nth.
std::vector<double> Stationing::chainagesOf(const StationText& station) const {
    std::vector<double> found;
    for (const Segment& s : segments_) {
        if (!holds(s, station.prefix, station.value)) continue;
        const double chainage = s.start + (station.value - s.firstValue);
        if (found.empty() || std::abs(chainage - found.back()) > kSame) found.push_back(chainage);
    }
    if (found.empty()) throw StationError(missing(station));
    if (station.pass == 0) return found;
    if (static_cast<std::size_t>(station.pass) > found.size()) {
        throw StationError("桩号" + FormatStation(station.prefix.empty() ? "K" : station.prefix, station.value) +
                           "只有" + std::to_string(found.size()) + "处，没有第" + std::to_string(station.pass) + "处");
    }
    return {found[static_cast<std::size_t>(station.pass) - 1]};
}

std::vector<double> Stationing::chainagesOf(std::string_view text) const { return chainagesOf(ParseStation(text)); }

// Demands exactly one place. A repeated station without '#n' throws, listing every chainage with
// the '#n' text that selects it. The text is quoted as typed, with any '#' part removed.
double Stationing::chainageOf(std::string_view text) const {
    const StationText station = ParseStation(text);
    const std::vector<double> found = chainagesOf(station);
    if (found.size() == 1) return found.front();
    std::string written(trimmed(text));
    const std::size_t hash = written.find('#');
    if (hash != std::string::npos) written.resize(hash);
    written = std::string(trimmed(written));
    // The break that repeats the station: the one that ends the stretch of the first place.
    std::size_t k = 0;
    while (k < segments_.size() && !holds(segments_[k], station.prefix, station.value)) ++k;
    std::string message = "桩号" + written + "在" + (k < breaks_.size() ? describe(breaks_[k]) : std::string("断链")) +
                          "长链重复的一段内，有" + std::to_string(found.size()) + "处：";
    for (std::size_t i = 0; i < found.size(); ++i) {
        message += (i > 0 ? "，" : "") + std::string("连续里程") + numberText(found[i]) + "（" + written + "#" +
                   std::to_string(i + 1) + "）";
    }
    const std::string last = "#" + std::to_string(found.size());
    // Two places suggest '#1或#2'; more suggest '#1到#n'.
    throw StationError(message + "；请在桩号后写#1" + (found.size() == 2 ? "或" : "到") + last + "指明是哪一处");
}

}  // namespace ferolin
