// ferolin-calc tunnel-scan --pdf and --png: the pages of the report, run as the built program on generated
// scans; the files read by independent programs (pdfinfo, pdftotext).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/numbers.h"
#include "support/exec_ferolin_calc.h"
#include "support/generated_scan.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Result of one run: status starts at -1, and err holds everything the program printed on both
// streams.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the built program; what it prints on both streams, together.
Outcome run(const std::vector<std::string>& args) {
    const test::CalcRun r = test::RunFerolinCalcProgram(args);
    // Standard output comes first, then standard error, so a test's find() sees a message
    // whichever stream printed it.
    return {r.status, r.out + r.err};
}

// What a program prints, or nullopt when it is not installed.
std::optional<std::string> Output(const std::string& program, const std::string& arguments) {
    // Only the path is checked. A program that is present but fails still returns its text,
    // because "2>&1" folds its errors into the same pipe.
    if (!std::filesystem::exists(program)) return std::nullopt;
    // The arguments reach the shell as they stand, so callers wrap the PDF path in single quotes
    // to keep a path with spaces as one argument.
    FILE* pipe = ::popen((program + " " + arguments + " 2>&1").c_str(), "r");
    // The loop below reads until fread returns 0 at the end of the stream, appending only the
    // bytes it got each time.
    std::string text;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    ::pclose(pipe);
    return text;
}

std::string PointLine(const ScanPointInput& p) {
    // One row of name, X, Y and Z ending in a newline, in the column order of the header that
    // ScanFile writes.
    return p.name + "," + NumberToText(p.x) + "," + NumberToText(p.y) + "," + NumberToText(p.z) + "\n";
}

// Sections at 110 (points 0.2 m outside over the first half of the outline, 0.1 m inside over the
// rest), 115 and 120 without points, and 125 (two points only: no areas).
std::string ScanFile() {
    const test::ScanGenerator gen;
    // The outline's length is where its last element ends. Points start 0.05 along it and step by
    // 0.1, so none falls on either end.
    const double length = gen.outline.elements().back().EndChainage;
    std::string file = "点名,X,Y,Z\n";
    int n = 0;
    for (double s = 0.05; s < length; s += 0.1, ++n) {
        // The third argument is the offset from the outline: 0.2 before half the length, -0.1
        // after it. n numbers the names A-0, A-1 and so on.
        file += PointLine(gen.at(110, s, s < length / 2 ? 0.2 : -0.1, "A-" + std::to_string(n)));
    }
    // Section 125 gets only these two points, one under and one over the limit. Page 4 therefore
    // expects 50% over and a note that they cannot enclose an outline.
    file += PointLine(gen.at(125, 3, 0.03, "B-1"));
    file += PointLine(gen.at(125, 6, -0.3, "B-2"));
    return file;
}

TEST(FerolinCalcTunnelScanPdf, OneA4PagePerSectionEachWithItsOwnFiguresAndAPngOfTheNearestSection) {
    TempFolder folder;
    const auto points = folder / "scan.csv";
    WriteBytes(points, ScanFile());
    const auto pdf = folder / "report.pdf";
    const auto png = folder / "k116.png";
    const Outcome r = run({"tunnel-scan", points.string(), "-o", (folder / "r.xlsx").string(), "--pdf", pdf.string(),
                           "--png-section", "116.9", "--png", png.string()});
    // Every file check below assumes success; on failure err shows both streams.
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");
    // The PNG: an A4 picture at 8 pixels a millimetre.
    const std::string picture = ReadBytes(png);
    ASSERT_GT(picture.size(), 24u);
    // A PNG file begins with one non-text byte followed by "PNG", so bytes 1 to 3 are compared.
    EXPECT_EQ(picture.substr(1, 3), "PNG");
    // Reads a big-endian 32-bit number. In a PNG the IHDR width sits at offset 16 and the height
    // at 20.
    const auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(picture[at]) << 24) | (static_cast<unsigned char>(picture[at + 1]) << 16) |
               (static_cast<unsigned char>(picture[at + 2]) << 8) | static_cast<unsigned char>(picture[at + 3]);
    };
    // A4 at 8 pixels a millimetre: 210 × 8 = 1680 wide and 297 × 8 = 2376 high.
    EXPECT_EQ(be32(16), 1680);
    EXPECT_EQ(be32(20), 2376);

    const auto info = Output("/usr/bin/pdfinfo", "'" + pdf.string() + "'");
    // The test is skipped, not failed, when pdfinfo is absent; the PDF header and PNG checks above
    // have already run.
    if (!info) GTEST_SKIP() << "pdfinfo is not installed: the pages were not checked";
    // Four pages, one each for sections 110, 115, 120 and 125.
    EXPECT_NE(info->find("Pages:           4"), std::string::npos) << *info;
    EXPECT_NE(info->find("(A4)"), std::string::npos) << *info;

    // Each page carries its own section's figures.
    struct Page {
        int page;
        std::vector<std::string> says;
    };
    const std::vector<Page> pages = {
        {1, {"K0+110", "最大超挖", "0.2 m（A-", "0.1 m（A-", "超挖面积"}},
        {2, {"K0+115", "本断面没有测点"}},
        {3, {"K0+120", "本断面没有测点"}},
        {4, {"K0+125", "0.03 m（B-1）", "0.3 m（B-2）", "超限比例(%)", "\n50\n", "不足以围出轮廓"}},
    };
    for (const Page& p : pages) {
        // -f and -l limit pdftotext to the one page, and the final "-" sends its text to standard
        // output.
        const auto text = Output("/usr/bin/pdftotext", "-f " + std::to_string(p.page) + " -l " +
                                                           std::to_string(p.page) + " '" + pdf.string() + "' -");
        if (!text) GTEST_SKIP() << "pdftotext is not installed: the pages' texts were not checked";
        for (const std::string& s : p.says)
            EXPECT_NE(text->find(s), std::string::npos) << "page " << p.page << ": " << s << "\n" << *text;
    }
}

TEST(FerolinCalcTunnelScanPdf, RefusalsAndFailedWritesKeepTheOldFiles) {
    TempFolder folder;
    const auto points = folder / "scan.csv";
    WriteBytes(points, ScanFile());
    const auto report = folder / "r.xlsx";
    const auto pdf = folder / "old.pdf";
    const auto png = folder / "old.png";
    // A directory given as --pdf; the refusal is expected to name --pdf.
    std::filesystem::create_directory(folder / "a-folder");
    struct Case {
        std::vector<std::string> extra;
        std::string says;
    };
    const std::vector<Case> refused = {
        {{"--pdf", (folder / "a-folder").string()}, "--pdf"},
        {{"--pdf", (folder / "a-folder.pdf").string()}, "文件夹"},
        {{"--pdf", (folder / "r.txt").string()}, ".pdf"},
        {{"--pdf", (folder / "report-link.pdf").string()}, "同一个文件"},
        {{"--pdf", (folder / "points-link.pdf").string()}, "输入文件"},
        {{"--png", png.string()}, "--png-section"},
        {{"--png-section", "110"}, "--png"},
        {{"--png-section", "abc", "--png", png.string()}, "--png-section"},
        {{"--png-section", "110", "--png", pdf.string()}, ".png"},
        {{"--pdf", pdf.string(), "--tolerance", "-1"}, "--tolerance"},
    };
    // Created after the case list: a directory whose name ends in .pdf, refused with a message
    // about a folder.
    std::filesystem::create_directory(folder / "a-folder.pdf");
    WriteBytes(report, "old");
    // These links make --pdf resolve to the report or to the input, and each must be refused.
    std::filesystem::create_symlink(report, folder / "report-link.pdf");
    std::filesystem::create_symlink(points, folder / "points-link.pdf");
    // Each case rewrites the old contents first, so the checks can show that a refusal leaves the
    // report, PDF, PNG and input untouched.
    for (const Case& c : refused) {
        WriteBytes(report, "old");
        WriteBytes(pdf, "old pdf");
        WriteBytes(png, "old png");
        std::vector<std::string> args = {"tunnel-scan", points.string(), "-o", report.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome r = run(args);
        // Refusals exit with status 2. c.extra[1] labels the case in messages, which relies on
        // every case having at least two extra arguments.
        EXPECT_EQ(r.status, 2) << c.extra[1] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.extra[1] << "\n" << r.err;
        EXPECT_EQ(ReadBytes(report), "old") << c.extra[1];
        EXPECT_EQ(ReadBytes(pdf), "old pdf") << c.extra[1];
        EXPECT_EQ(ReadBytes(png), "old png") << c.extra[1];
        EXPECT_EQ(ReadBytes(points), ScanFile());
    }

    // A PDF that cannot be written once the report is: the report stays written and the message says so.
    WriteBytes(report, "old");
    // The folder "missing" does not exist, so the PDF fails only after the report is written: exit
    // 1, a message saying it was written, and a changed report.
    const Outcome late =
        run({"tunnel-scan", points.string(), "-o", report.string(), "--pdf", (folder / "missing" / "r.pdf").string()});
    EXPECT_EQ(late.status, 1) << late.err;
    EXPECT_NE(late.err.find("已写出"), std::string::npos) << late.err;
    EXPECT_NE(ReadBytes(report), "old");

    // No point at all: nothing to report, so nothing is written; the old report, PDF and PNG stay.
    const auto empty = folder / "empty.csv";
    // The only row has a non-numeric X, so no point is read and the run exits 1 with a message
    // that there are no points.
    WriteBytes(empty, "P1,abc,1,2\n");
    WriteBytes(png, "old png");
    WriteBytes(pdf, "old pdf");
    WriteBytes(report, "old report");
    const Outcome none = run({"tunnel-scan", empty.string(), "-o", report.string(), "--pdf", pdf.string(),
                              "--png-section", "110", "--png", png.string()});
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_NE(none.err.find("没有点"), std::string::npos) << none.err;
    EXPECT_EQ(ReadBytes(png), "old png");
    EXPECT_EQ(ReadBytes(pdf), "old pdf");
    EXPECT_EQ(ReadBytes(report), "old report");
}

}  // namespace
}  // namespace ferolin
