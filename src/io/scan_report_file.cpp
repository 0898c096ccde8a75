/*
 * Builds a scan report's workbook by streaming it through ParallelXlsxWriter: a summary sheet with
 * one row per section, one or more point sheets per section, then an options sheet. Each sheet is
 * registered with its row count and a callback that fills row `row` on demand, with row 0 the
 * header, so cells are built only when the writer asks. The callbacks hold the report, headers and
 * options by reference, so all of them must outlive writer.commit(), the last call. Sheet names
 * pass through one set, so no two sheets share a name.
 */
#include "io/scan_report_file.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/numbers.h"
#include "io/file_error.h"
#include "io/xlsx_package.h"
#include "io/xlsx_writer.h"

namespace ferolin {
namespace {

// Rounds to three decimals with Round3 before storing the value as a number.
XlsxCell metres(double value) { return XlsxCell::Numeric(Round3(value)); }

template <typename T, typename F>
XlsxCell optionalCell(const std::optional<T>& value, F&& make) {
    // An absent value gives an empty cell (Kind::Empty); otherwise the cell is whatever `make`
    // builds from the value.
    return value ? make(*value) : XlsxCell{};
}

std::vector<XlsxCell> headerRow(const std::vector<std::string>& names) {
    std::vector<XlsxCell> row;
    for (const auto& n : names) row.push_back(XlsxCell::Plain(n));
    return row;
}

// The first `count` UTF-8 characters of a text.
std::string leadingCharacters(const std::string& text, std::size_t count) {
    // Each step passes one lead byte, then every continuation byte (10xxxxxx), so a cut never
    // splits a character. For example, "隧道A" with count 2 gives the six bytes of 隧道. A count past
    // the end gives the whole text.
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

}  // namespace

std::vector<std::string> ScanSummaryHeaders() {
    return {"断面里程",           "里程",     "点数",     "最大超挖", "最大超挖点", "最大欠挖", "最大欠挖点", "平均",
            kPercentBeyondHeader, "超挖面积", "欠挖面积", "面积说明"};
}

std::vector<XlsxCell> ScanSummaryRow(const ScanSection& s) {
    // The cells follow ScanSummaryHeaders column by column. A name prefix, when present, follows
    // the label in full-width parentheses. maxOver and maxUnder each fill two cells, the value and
    // the point name.
    return {XlsxCell::Plain(s.namePrefix.empty() ? s.label : s.label + "（" + s.namePrefix + "）"),
            metres(s.chainage),
            XlsxCell::Numeric(static_cast<double>(s.count)),
            optionalCell(s.maxOver, [](const ScanExtreme& e) { return metres(e.value); }),
            optionalCell(s.maxOver, [](const ScanExtreme& e) { return XlsxCell::Plain(e.point); }),
            optionalCell(s.maxUnder, [](const ScanExtreme& e) { return metres(e.value); }),
            optionalCell(s.maxUnder, [](const ScanExtreme& e) { return XlsxCell::Plain(e.point); }),
            optionalCell(s.mean, [](double v) { return metres(v); }),
            optionalCell(s.shareBeyond, [](double v) { return XlsxCell::Numeric(PercentBeyond(v)); }),
            optionalCell(s.overArea, [](double v) { return metres(v); }),
            optionalCell(s.underArea, [](double v) { return metres(v); }),
            s.areaReason.empty() ? XlsxCell{} : XlsxCell::Plain(s.areaReason)};
}

std::vector<std::string> ScanPointHeaders() {
    return {"点名", "X", "Y", "Z", "里程", "边距", "Xn", "Yn", "超欠挖", "轮廓位置"};
}

std::vector<XlsxCell> ScanPointRow(const ScanPoint& p) {
    // 超欠挖 is the signed distance (超挖 positive, 欠挖 negative), or the chain's text where it has none.
    const bool computed = p.status == ScanPointStatus::Computed;
    // The ten cells follow ScanPointHeaders column by column.
    return {XlsxCell::Plain(p.name),
            XlsxCell::Numeric(p.x),
            XlsxCell::Numeric(p.y),
            XlsxCell::Numeric(p.z),
            XlsxCell::Numeric(p.chainage),
            XlsxCell::Numeric(p.offset),
            XlsxCell::Numeric(p.height),
            XlsxCell::Numeric(p.across),
            computed ? XlsxCell::Numeric(p.distance) : XlsxCell::Plain(p.breakText),
            computed ? XlsxCell::Numeric(p.along) : XlsxCell{}};
}

std::string ScanAreaRule(double maxGap) {
    const std::string g = NumberToText(maxGap);
    return "面积只在点沿设计轮廓足够密时计算：至少3个点，按垂足在轮廓上的位置排序后相邻两点相隔不超过" + g +
           "米，第一个和最后一个点距轮廓两端都不超过" + g +
           "米；相邻两点与其垂足围成的四边形计入超挖或欠挖面积（轮廓被穿过时在距离为零处分开），两端按最近点的距离延伸"
           "。"
           "否则面积留空并写明原因。断面表的超欠挖：超挖为正，欠挖为负（即到设计轮廓的距离）；边距左负右正。";
}

void WriteScanReportXlsx(const std::filesystem::path& file, const ScanReport& report,
                         const std::vector<std::pair<std::string, std::string>>& settings, std::size_t pointsPerSheet) {
    // A value of 0 becomes 1, so the part count below never divides by zero. The upper bound keeps
    // each sheet's points plus its header within a worksheet's rows.
    pointsPerSheet = std::clamp<std::size_t>(pointsPerSheet, 1, kScanPointsPerSheet);
    ParallelXlsxWriter writer(file);
    const std::vector<XlsxCell> summaryHeader = headerRow(ScanSummaryHeaders());
    // The row count includes the header, so row r > 0 reads section r − 1.
    writer.addSheet("汇总", report.sections.size() + 1, [&](std::size_t row, std::vector<XlsxCell>& cells) {
        cells = row == 0 ? summaryHeader : ScanSummaryRow(report.sections[row - 1]);
    });

    // Seeded with the two fixed sheet names, so no section sheet can take them.
    std::set<std::string> names{"汇总", "选项"};
    const std::vector<XlsxCell> pointHeader = headerRow(ScanPointHeaders());
    // Tries the name as given, then with "(2)", "(3)", and so on. Each time the base is cut so
    // that base plus suffix stays within 31 characters. For example, if "K1+200" is taken, the
    // next is "K1+200(2)".
    const auto uniqueName = [&](const std::string& base) {
        std::string name = base;
        for (int n = 2; names.contains(name); ++n) {
            const std::string suffix = "(" + std::to_string(n) + ")";
            name = leadingCharacters(base, 31 - suffix.size()) + suffix;
        }
        names.insert(name);
        return name;
    };
    for (const ScanSection& s : report.sections) {
        const std::string base = XlsxSheetName(s.namePrefix.empty() ? s.label : s.namePrefix);
        // A section of more points than a sheet has rows continues on the sheets after it.
        const std::size_t parts = std::max<std::size_t>(1, (s.points.size() + pointsPerSheet - 1) / pointsPerSheet);
        for (std::size_t part = 0; part < parts; ++part) {
            const std::string suffix = part == 0 ? std::string() : "(续" + std::to_string(part + 1) + ")";
            const std::string name = uniqueName(leadingCharacters(base, 31 - suffix.size()) + suffix);
            const std::size_t from = part * pointsPerSheet;
            // min(from, size) keeps the subtraction from wrapping. In the example above, part 3
            // starts at 2,097,150 and holds 402,850 points.
            const std::size_t count = std::min(pointsPerSheet, s.points.size() - std::min(from, s.points.size()));
            // `from` is captured by value because it changes on every pass; `s` refers into the
            // report, which outlives the writer.
            writer.addSheet(name, count + 1, [&s, &pointHeader, from](std::size_t row, std::vector<XlsxCell>& cells) {
                cells = row == 0 ? pointHeader : ScanPointRow(s.points[from + row - 1]);
            });
        }
    }

    // Built whole in memory: the header row, the settings in their order, then the area rule.
    // Typed turns numeric text into numbers and "=" text into formulas.
    std::vector<std::vector<XlsxCell>> options{{XlsxCell::Plain("选项"), XlsxCell::Plain("值")}};
    for (const auto& [name, value] : settings) options.push_back({XlsxCell::Plain(name), XlsxCell::Typed(value)});
    options.push_back({XlsxCell::Plain("面积规则"), XlsxCell::Plain(ScanAreaRule(report.options.maxGap))});
    writer.addSheet("选项", options.size(),
                    [&](std::size_t row, std::vector<XlsxCell>& cells) { cells = options[row]; });
    writer.commit();
}

}  // namespace ferolin
