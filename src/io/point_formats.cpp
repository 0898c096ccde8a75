/*
 * Decides how a point file's lines are read and checks the points against the alignment. A format
 * given by the caller wins; otherwise the file extension decides, and otherwise the first lines
 * are sampled for GSI words, SDR33 records or a majority of CASS-shaped lines. For SDR33 the
 * header then sets the distance unit and the coordinate order. SwapCheck is fed points one by one
 * against a box built by AlignmentBox and is asked for a refusal afterwards. SkippedNote reports
 * the instrument records the reader passed over.
 */
#include "io/point_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "core/numbers.h"
#include "io/input_error.h"

namespace ferolin {
namespace {

struct FormatNames {
    PointFormat format;
    std::string_view name;
    const char* title;
};

// PointFormatName, PointFormatNamed and PointFormatTitle search this table in order. Each entry
// pairs a format with the name callers type and the title used in messages.
constexpr std::array<FormatNames, 6> kFormats = {{
    {PointFormat::Xyz, "xyz", "xyz（点名,X,Y[,H][,编码]）"},
    {PointFormat::Cass, "cass", "CASS（点名,编码,Y,X[,H]）"},
    {PointFormat::Pnezd, "pnezd", "PNEZD（点名,N,E[,Z][,D]）"},
    {PointFormat::Penzd, "penzd", "PENZD（点名,E,N[,Z][,D]）"},
    {PointFormat::Gsi, "gsi", "GSI（字11点号，81东、82北、83高程）"},
    {PointFormat::Sdr, "sdr", "SDR33（08KI/08TP记录）"},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowerExtension(std::string_view fileName) {
    std::string e = std::filesystem::path(std::string(fileName)).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A GSI block starts with a word: "*" for GSI-16, 2 digits of index, 4 of information, the sign.
bool looksLikeGsi(std::string_view line) {
    if (line.starts_with("*")) line.remove_prefix(1);
    // After an optional star, at least eight characters are needed: two index digits, four
    // information characters (digits or '.'), the sign at index 6 and one data character. For
    // example, "110001+0000A12" passes.
    if (line.size() < 8 || !isDigit(line[0]) || !isDigit(line[1])) return false;
    for (std::size_t i = 2; i < 6; ++i) {
        if (!isDigit(line[i]) && line[i] != '.') return false;
    }
    return line[6] == '+' || line[6] == '-';
}

bool looksLikeSdr(std::string_view line) {
    // Only these five record prefixes count, and looksLikeSdr is tried only on the first line that
    // holds something.
    return line.starts_with("00NM") || line.starts_with("08KI") || line.starts_with("08TP") ||
           line.starts_with("02TP") || line.starts_with("02KI");
}

bool looksLikeNumber(std::string_view s) {
    if (s.empty()) return false;
    // Any Error from TextToNumber means "not a number"; an empty field never counts as one.
    try {
        (void)TextToNumber(s);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// The fields of a delimited line with empty ones kept (as the line parser reads them).
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    // The loop runs to i == size so the last field is also closed. A full-width comma is matched
    // as three bytes, and i skips the other two so the next field starts after it. "a，b" gives "a"
    // and "b", and "P1,,3.5,4" keeps its empty second field.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const bool fullWidth = i + 3 <= line.size() && line.substr(i, 3) == "，";
        if (i == line.size() || line[i] == ',' || line[i] == '\t' || fullWidth) {
            fields.push_back(trimmed(line.substr(begin, i - begin)));
            if (fullWidth) i += 2;
            begin = i + 1;
        }
    }
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    return fields;
}

// The SDR33 header among the first lines: its last six digits are the units (angle, distance, pressure,
// temperature, coordinate order, ...): distance 1 metres, 2 feet; order 1 N-E-Z, 2 E-N-Z.
void readSdrHeader(const std::vector<std::string_view>& lines, PointLayout& layout, std::string& said) {
    for (const std::string_view raw : lines) {
        const std::string_view line = trimmed(raw);
        // The first line beginning with "00" is taken as the header. If it does not end in six
        // digits, the loop breaks and the no-header note applies.
        if (!line.starts_with("00")) continue;
        const std::string_view units = line.size() >= 6 ? line.substr(line.size() - 6) : std::string_view();
        if (units.size() != 6 || !std::all_of(units.begin(), units.end(), isDigit)) break;
        // units[1] is the distance digit and units[4] the coordinate order. For trailing digits
        // "121121", the file is in feet (0.3048 metres per unit) and east comes first.
        if (units[1] == '2') {
            layout.metresPerUnit = 0.3048;
        } else if (units[1] != '1') {
            throw InputError("SDR33文件头的距离单位为“" + std::string(1, units[1]) + "”，本程序只读米（1）和英尺（2）");
        }
        layout.eastFirst = units[4] == '2';
        said += layout.eastFirst ? "，文件头：E-N-Z" : "，文件头：N-E-Z";
        if (units[1] == '2') said += "、英尺";
        return;
    }
    said += "，没有文件头：按N-E-Z、米读";
}

}  // namespace

std::string_view PointFormatName(PointFormat format) {
    for (const auto& f : kFormats) {
        if (f.format == format) return f.name;
    }
    // An unknown value falls back to the xyz name.
    return "xyz";
}

std::optional<PointFormat> PointFormatNamed(std::string_view name, bool* known) {
    // "auto" counts as known but returns nullopt, so the layout is chosen automatically. Any other
    // unmatched name leaves *known false.
    if (known != nullptr) *known = name == "auto";
    for (const auto& f : kFormats) {
        if (f.name == name) {
            if (known != nullptr) *known = true;
            return f.format;
        }
    }
    return std::nullopt;
}

std::string PointFormatTitle(PointFormat format) {
    for (const auto& f : kFormats) {
        if (f.format == format) return f.title;
    }
    return {};
}

const std::vector<PointFormat>& PointFormats() {
    static const std::vector<PointFormat> all = {PointFormat::Xyz,   PointFormat::Cass, PointFormat::Pnezd,
                                                 PointFormat::Penzd, PointFormat::Gsi,  PointFormat::Sdr};
    return all;
}

std::vector<std::string_view> FirstLinesOf(std::string_view head, std::size_t most, bool complete) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    // A line ends at LF, CR or CRLF, and CRLF counts as one break. A trailing piece without a line
    // end is kept only when `complete`, because a cut-off block may end mid-line. Only the first
    // line loses a UTF-8 BOM.
    for (std::size_t i = 0; i < head.size() && lines.size() < most; ++i) {
        if (head[i] != '\n' && head[i] != '\r') continue;
        lines.push_back(head.substr(begin, i - begin));
        if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (complete && begin < head.size() && lines.size() < most) lines.push_back(head.substr(begin));
    if (!lines.empty() && lines.front().starts_with("\xEF\xBB\xBF")) lines.front().remove_prefix(3);
    return lines;
}

ChosenLayout ChoosePointLayout(std::optional<PointFormat> format, std::string_view fileName,
                               const std::vector<std::string_view>& firstLines) {
    ChosenLayout chosen;
    std::string how;
    if (format) {
        chosen.layout.format = *format;
        how = "，按所选格式";
    } else {
        const std::string extension = fileName.empty() ? std::string() : lowerExtension(fileName);
        // Known extensions decide without looking at the content; ".dat" is read as CASS.
        if (extension == ".dat" || extension == ".gsi" || extension == ".sdr") {
            chosen.layout.format = extension == ".dat"   ? PointFormat::Cass
                                   : extension == ".gsi" ? PointFormat::Gsi
                                                         : PointFormat::Sdr;
            how = "，按扩展名" + extension;
        } else {
            // By content: the first lines that hold something.
            int lines = 0, cass = 0;
            bool decided = false;
            for (const std::string_view raw : firstLines) {
                const std::string_view line = trimmed(raw);
                if (line.empty() || line.starts_with("#")) continue;
                // GSI and SDR33 are recognised only on the first counted line. A leading
                // single-field line does not raise `lines`, so the line after it is still tested.
                if (lines == 0 && looksLikeGsi(line)) {
                    chosen.layout.format = PointFormat::Gsi;
                    how = "，按内容（GSI字）";
                    decided = true;
                    break;
                }
                if (lines == 0 && looksLikeSdr(line)) {
                    chosen.layout.format = PointFormat::Sdr;
                    how = "，按内容（SDR33记录）";
                    decided = true;
                    break;
                }
                const auto fields = fieldsOf(line);
                if (fields.size() == 1 && lines == 0) continue;  // a count of points, as CASS writes it first
                ++lines;
                // CASS: an empty code second, or a code and a height, then two coordinates: no line of the
                // program's own layout. (A text second on a line of four is a bad line of either: no vote.)
                if ((fields.size() == 4 || fields.size() == 5) && !looksLikeNumber(fields[1]) &&
                    looksLikeNumber(fields[2]) && looksLikeNumber(fields[3]) &&
                    (fields[1].empty() || fields.size() == 5)) {
                    ++cass;
                }
                // At most 50 lines are counted, whatever firstLines holds.
                if (lines >= 50) break;
            }
            if (!decided) {
                // At least half the counted lines must vote: 25 of 50 gives CASS, 24 of 50 gives
                // xyz. With no votes, even with no counted lines, the choice is xyz.
                const bool isCass = cass > 0 && cass * 2 >= lines;
                chosen.layout.format = isCass ? PointFormat::Cass : PointFormat::Xyz;
                how = isCass ? "，按内容（第二项为编码，其后是Y、X、H）" : "，按内容";
            }
        }
    }
    // The header is read however SDR33 was chosen, even when the caller named it. A distance unit
    // other than metres or feet throws InputError here.
    if (chosen.layout.format == PointFormat::Sdr) readSdrHeader(firstLines, chosen.layout, how);
    chosen.said = "点格式：" + PointFormatTitle(chosen.layout.format) + how;
    return chosen;
}

CoordinateBox AlignmentBox(const ElementList& elements) {
    CoordinateBox box;
    if (elements.empty()) {
        // An infinite margin makes SwapCheck::add return at once, so with no elements no file is
        // ever refused.
        box.margin = INFINITY;
        return box;
    }
    box.minX = box.maxX = elements.front().StartX;
    box.minY = box.maxY = elements.front().StartY;
    double longest = 0;
    for (const Element& e : elements) {
        box.minX = std::min(box.minX, e.StartX);
        box.maxX = std::max(box.maxX, e.StartX);
        box.minY = std::min(box.minY, e.StartY);
        box.maxY = std::max(box.maxY, e.StartY);
        // An element's length is taken as its chainage span, whichever direction the span runs.
        longest = std::max(longest, std::fabs(e.EndChainage - e.StartChainage));
    }
    // The last element's end and the arcs between start points lie within an element's length of them; a
    // point a few kilometres off the line is still a point of this line, only one far beyond is not.
    box.margin = std::max({2000.0, box.maxX - box.minX, box.maxY - box.minY}) + longest;
    // An overflowing or NaN margin becomes infinite, which switches the check off.
    if (!std::isfinite(box.margin)) box.margin = INFINITY;
    return box;
}

void SwapCheck::add(double x, double y) {
    // Only the first kSample points are judged; later calls change nothing.
    if (looked_ >= kSample || !std::isfinite(box_.margin)) return;
    ++looked_;
    const auto near = [this](double v, double low, double high) {
        return v >= low - box_.margin && v <= high + box_.margin;
    };
    const bool xFitsX = near(x, box_.minX, box_.maxX);
    const bool yFitsY = near(y, box_.minY, box_.maxY);
    // A point near the box in both coordinates fits. A point counts as swapped when a coordinate
    // misses its own range but lies within the other axis's range. A point near neither way counts
    // as neither, and the first swapped point is kept as the example.
    if (xFitsX && yFitsY) {
        ++fitting_;
    } else if ((!xFitsX && near(y, box_.minX, box_.maxX)) || (!yFitsY && near(x, box_.minY, box_.maxY))) {
        if (swapped_++ == 0) exampleX_ = x, exampleY_ = y;
    }
}

std::optional<std::string> SwapCheck::refusal() const {
    // Refusal needs swapped points to strictly outnumber fitting ones: 401 against 399 is refused,
    // while 400 against 400 is not.
    if (swapped_ == 0 || swapped_ <= fitting_) return std::nullopt;
    const auto range = [](double low, double high) {
        return NumberToText(Round3(low)) + "～" + NumberToText(Round3(high));
    };
    std::string likely;
    // Each hint names the formats that read the other coordinate order, or points GSI and SDR33
    // files at where their order is set.
    switch (format_) {
        case PointFormat::Xyz:
        case PointFormat::Pnezd: likely = "：东坐标在前的文件应选cass（点名,编码,Y,X,H）或penzd（点名,E,N,Z,D）"; break;
        case PointFormat::Penzd: likely = "：北坐标在前的文件应选pnezd（点名,N,E,Z,D）或xyz"; break;
        case PointFormat::Cass: likely = "：北坐标在前的文件应选xyz（点名,X,Y,H）或pnezd"; break;
        case PointFormat::Gsi: likely = "：GSI的字81应为东坐标，82为北坐标"; break;
        case PointFormat::Sdr: likely = "：请检查SDR33文件头的坐标顺序（N-E-Z或E-N-Z）"; break;
    }
    return "坐标的北、东顺序可能反了：按" + PointFormatTitle(format_) + "读，" + std::to_string(looked_) + "个点中有" +
           std::to_string(swapped_) + "个的X（北）与Y（东）对调后才在线路附近（如X " + NumberToText(exampleX_) +
           "、Y " + NumberToText(exampleY_) + "；线路的X在" + range(box_.minX, box_.maxX) + "，Y在" +
           range(box_.minY, box_.maxY) + "）" + likely + "。未读入任何点，也不会自动对调";
}

std::string SkippedNote(PointFormat format, const SkippedRecords& skipped) {
    std::string note;
    // For GSI, station blocks are included in the total of blocks without coordinates and then
    // named separately. For any other format the note speaks of SDR33 and joins station and other
    // record counts with "和".
    if (format == PointFormat::Gsi) {
        note =
            "GSI：跳过" + std::to_string(skipped.noCoordinates + skipped.stations) + "个没有字81、82（东、北坐标）的块";
        if (skipped.stations > 0) note += "，其中" + std::to_string(skipped.stations) + "个为测站块（字84–86）";
    } else {
        note = "SDR33：跳过";
        if (skipped.stations > 0) note += std::to_string(skipped.stations) + "个测站记录（02）";
        if (skipped.stations > 0 && skipped.others > 0) note += "和";
        if (skipped.others > 0) note += std::to_string(skipped.others) + "个其他记录（观测、注记等）";
    }
    return note;
}

}  // namespace ferolin
