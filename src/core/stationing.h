#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace ferolin {

// The stations people type and read, and the continuous chainage the computations run on.
//
// A station is written prefix, kilometres, "+", the metres with three integer digits and the decimals the
// place needs: K12+345.678, AK15+260.000. Its value is kilometres x 1000 + metres (12345.678).
// A station before the zero of its prefix keeps the prefix first and carries the sign on the kilometres:
// K-0+053.437 is 53.437 m before K0+000.
//
// The break table (断链表) has rows of 断链前桩号 (back), 断链后桩号 (ahead) and 备注, in chainage order.
// Before the first break the station is the continuous chainage itself, under the prefix of the first
// row's back station (K without a table). At each break the station jumps from back to ahead and the
// stations after it take the ahead station's prefix. back > ahead is a 长链: the stations from ahead to
// back occur twice, once before and once after the break. ahead > back is a 短链: the stations between
// them do not exist. A break with back = ahead under another prefix only renames the stations after it
// (a row "K0+000 = AK0+000" at the line's start gives the whole line the prefix AK).
//
// Where a station names several places (the repeated stretch of a 长链 under one prefix), the written
// form "#n" after it picks the n-th of them in chainage order: K12+320.000#1 is the first pass,
// K12+320.000#2 the second. Labels of such stations always carry their "#n", so that every label reads
// back to exactly one chainage; K12+320.000 alone names both and is refused where one place is needed.

// A station that cannot be: a text that is not a station, a station that a 短链 skips or that names
// several places, a break table out of order. what() says which, in Chinese, naming the break row.
class StationError : public Error {
public:
    using Error::Error;
};

// A station as written.
struct StationText {
    std::string prefix;  // upper-case letters ("K", "AK"); empty for a plain number of metres
    double value = 0;    // kilometres x 1000 + metres, negative before the zero of the prefix
    int pass = 0;        // n of a "#n" suffix: the n-th place with this station; 0 when none was written
};

// Reads a station text: blanks, optional prefix letters (any case: "k0+050.5" is K0+050.5), an optional "-",
// whole kilometres, "+", metres below 1000 ("200", "050.5"), optional "#n", blanks; or a plain number of
// metres (TextToNumber's syntax) with optional "#n". Throws StationError for anything else.
[[nodiscard]] StationText ParseStation(std::string_view text);

// How many decimals a station label shows: always `decimals` (K0+020.000), or at most that many with the
// trailing zeros dropped (K3+050, K0+328.688: drawings, where labels stand beside round ticks).
enum class StationDecimals { Fixed, UpTo };

// The written form of a station: prefix, kilometres, "+", three integer digits of metres and the decimals,
// rounded as RoundTo rounds (halves away from zero, on the 15-digit decimal), so 15089.4030000000002 gives
// K15+089.403. decimals is 0..9. A value that rounds to zero has no sign. A value that is not finite, or
// beyond 1e12 m, gives its NumberToText (no label can mean it).
[[nodiscard]] std::string FormatStation(std::string_view prefix, double value, int decimals = 3,
                                        StationDecimals mode = StationDecimals::Fixed);

// The label of a continuous chainage when there is no break table: FormatStation("K", chainage, ...).
[[nodiscard]] std::string StationLabel(double chainage, int decimals = 3,
                                       StationDecimals mode = StationDecimals::Fixed);

// One row of the break table, as typed.
struct ChainBreakRow {
    std::string back;   // 断链前桩号
    std::string ahead;  // 断链后桩号
    std::string note;   // 备注, free text
};

// The most breaks a table holds (a road has tens): each label looks at every stretch between them.
inline constexpr std::size_t kMostBreaks = 1000;

// The continuous chainage of an alignment's start and end, for checking that the breaks lie on it.
struct ChainageRange {
    double start = 0;
    double end = 0;
};

// The break table and the conversions between continuous chainage and stations. Copyable; every method is
// const and safe to call from several threads at once.
class Stationing {
public:
    // No break table: the station is "K" and the continuous chainage.
    Stationing() = default;

    // Reads the rows (in order; rows whose back and ahead are both blank are skipped). The back station
    // of a row must lie after the previous row's ahead station and carry its prefix (or none); the first
    // row's back station gives the stations before it their prefix. With `alignment`, every break must lie
    // within it (its ends included). Throws StationError naming the row ("断链表第2行：...", rows counted
    // from 1 without the header) for a text that is not a station, a "#n" in the table, and a row out of
    // order or outside the alignment, and for more than kMostBreaks breaks.
    explicit Stationing(const std::vector<ChainBreakRow>& rows, std::optional<ChainageRange> alignment = std::nullopt);

    // One break as the conversions use it.
    struct Break {
        int row = 0;          // its row in the table, from 1
        StationText back;     // with the prefix filled in where the row gave none
        StationText ahead;    // likewise
        double chainage = 0;  // continuous chainage where it sits
        std::string note;
        // back.value - ahead.value: > 0 a 长链 (that many metres repeat), < 0 a 短链 (skipped).
        [[nodiscard]] double length() const { return back.value - ahead.value; }
    };

    [[nodiscard]] bool hasBreaks() const noexcept { return !breaks_.empty(); }
    [[nodiscard]] const std::vector<Break>& breaks() const noexcept { return breaks_; }
    // The rows as given (blank rows dropped), for saving the table again.
    [[nodiscard]] const std::vector<ChainBreakRow>& rows() const noexcept { return rows_; }

    // The station at a continuous chainage. At a break the station is the ahead one. pass is the n of
    // "#n" (1 for the first or only place); passes how many places share the station.
    struct Place {
        std::string prefix;
        double value = 0;
        int pass = 1;
        int passes = 1;
    };
    [[nodiscard]] Place placeAt(double chainage) const;

    // The label of a continuous chainage: FormatStation of its place, and "#n" where the station has
    // several places.
    // Without a break table exactly StationLabel(chainage, decimals, mode).
    [[nodiscard]] std::string label(double chainage, int decimals = 3,
                                    StationDecimals mode = StationDecimals::Fixed) const;

    // label(), except at a break, which has both stations: "K12+345.678=K12+300.000" (back, then ahead).
    [[nodiscard]] std::string labelWithBreak(double chainage, int decimals = 3) const;

    // Every continuous chainage the station names, in increasing order: one, or two (or more) in the
    // repeated stretch of a 长链 under one prefix; only the n-th of them for a station written with "#n".
    // A station without prefix (a plain number) may lie under any prefix. Throws StationError for a
    // station that a 短链 skips (naming the break), a prefix the line does not use, and a "#n" beyond the
    // places there are. Never returns an empty list.
    [[nodiscard]] std::vector<double> chainagesOf(const StationText& station) const;
    // The same for a station text; throws StationError also when the text does not parse.
    [[nodiscard]] std::vector<double> chainagesOf(std::string_view text) const;

    // The one continuous chainage of a station text. Throws StationError as chainagesOf does, and for a
    // station that names several places: the message names each chainage and the "#n" that chooses it.
    [[nodiscard]] double chainageOf(std::string_view text) const;

private:
    // The stretch of stations between two breaks: [firstValue, lastValue] under one prefix, beginning at
    // the continuous chainage `start` (segment 0 is unbounded below, the last one above).
    struct Segment {
        std::string prefix;
        double firstValue = 0;
        double lastValue = 0;
        double start = 0;  // continuous chainage of firstValue
        bool openBelow = false;
        bool openAbove = false;
    };
    [[nodiscard]] std::size_t segmentAt(double chainage) const;
    [[nodiscard]] bool holds(const Segment& s, std::string_view prefix, double value) const;
    [[nodiscard]] std::string missing(const StationText& station) const;

    std::vector<ChainBreakRow> rows_;
    std::vector<Break> breaks_;
    std::vector<Segment> segments_ = {Segment{"K", 0, 0, 0, true, true}};
};

}  // namespace ferolin
