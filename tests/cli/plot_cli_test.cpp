// ferolin-calc profile-plot, run as the built program; its files read by independent programs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/profile/example_profile.h"
#include "io/table_file.h"
#include "support/exec_ferolin_calc.h"
#include "support/python_checker.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;

using Outcome = test::CalcRun;

// Forwards the arguments to the shared helper, which runs the built program and returns its exit
// status, standard output and standard error.
Outcome run(const std::vector<std::string>& args) { return test::RunFerolinCalcProgram(args); }

// pdfinfo's page count, or -1 when pdfinfo is not installed.
int PdfPages(const std::filesystem::path& pdf) {
    // A missing pdfinfo gives -1 so that the caller can skip the test instead of failing it.
    if (!std::filesystem::exists("/usr/bin/pdfinfo")) return -1;
    // Standard error is merged into the pipe, so when pdfinfo fails its message has no "Pages:"
    // and the function returns 0, failing the test.
    FILE* pipe = ::popen(("/usr/bin/pdfinfo '" + pdf.string() + "' 2>&1").c_str(), "r");
    std::string text;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    ::pclose(pipe);
    const std::size_t at = text.find("Pages:");
    if (at == std::string::npos) return 0;
    // Adding 6 skips the six characters of "Pages:"; std::stoi skips the spaces after it and stops
    // at the end of the number.
    return std::stoi(text.substr(at + 6));
}

// The range 3100 to 3800 is 700 m long, so the page count is 700 m divided by the sheet width,
// rounded up: 700/772 gives 1 page, 700/386 ≈ 1.81 gives 2, and 700/193 ≈ 3.63 gives 4.
TEST(FerolinCalcProfilePlot, APdfHasOnePagePerSheetWidth) {
    TempFolder folder;
    // The plotting width of an A3 sheet is 386 mm: 772 m at 1:2000, 386 m at 1:1000, 193 m at 1:500.
    const struct {
        const char* scale;
        int pages;
    } cases[] = {{"2000", 1}, {"1000", 2}, {"500", 4}};
    for (const auto& c : cases) {
        const auto pdf = folder / (std::string("p") + c.scale + ".pdf");
        const Outcome o =
            run({"profile-plot", "--start", "3100", "--end", "3800", "--scale", c.scale, "-o", pdf.string()});
        ASSERT_EQ(o.status, 0) << o.err;
        // The PDF signature is checked before the page count, so every scale's file is checked
        // even where pdfinfo is missing.
        EXPECT_EQ(ReadBytes(pdf).substr(0, 5), "%PDF-");
        const int pages = PdfPages(pdf);
        // GTEST_SKIP leaves the whole test body, so the scales after the first are not run at all
        // without pdfinfo.
        if (pages < 0) GTEST_SKIP() << "pdfinfo is not installed: the page count was not checked";
        EXPECT_EQ(pages, c.pages) << c.scale;
    }
}

TEST(FerolinCalcProfilePlot, TheSvgCarriesEveryPviLabelOfTheTable) {
    TempFolder folder;
    const auto table = folder / "profile.ini";
    SaveTableFile(ExampleProfileTable(), table);
    const auto svg = folder / "profile.svg";
    const Outcome o = run({"profile-plot", "--profile", table.string(), "--stations", "100", "-o", svg.string()});
    ASSERT_EQ(o.status, 0) << o.err;
    // Matching tags that end with 'text' catches the namespaced SVG text elements, and itertext
    // joins the pieces of each one into a single printed line.
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "texts = [''.join(t.itertext()).strip() for t in ET.parse(sys.argv[1]).iter() if t.tag.endswith('text')]\n"
        "print('\\n'.join(texts))\n";
    const auto texts = test::RunPythonChecker(script, svg, "the SVG parser");
    if (!texts) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    // The example's PVIs, worked by hand: T = |Δg|·R/2, E = T²/2R.
    for (const char* label :
         {"K3+030", "H=427.68", "R=2000", "T=90", "E=2.025", "K3+830", "H=395.68", "R=1800", "T=63", "E=1.103",
          "K4+830", "H=425.68", "R=3000", "T=82.5", "E=1.134", "-40‰ L=800", "+30‰ L=1000"}) {
        // Wrapping the label in newlines makes it match a whole printed text, so "T=9" could not
        // pass on "T=90". For the first PVI, Δg = 0.09 and R = 2000 give T = 90 and E = 8100/4000
        // = 2.025.
        EXPECT_NE(texts->find("\n" + std::string(label) + "\n"), std::string::npos) << label;
    }
}

// A PNG's signature begins with one non-text byte, so bytes 1 to 3 are compared with "PNG".
TEST(FerolinCalcProfilePlot, PngAndRefusals) {
    TempFolder folder;
    const auto png = folder / "p.png";
    ASSERT_EQ(run({"profile-plot", "-o", png.string()}).status, 0);
    EXPECT_EQ(ReadBytes(png).substr(1, 3), "PNG");

    // The refused cases that write to kept.pdf must leave its "old" contents in place, which is
    // checked after the loop.
    const auto kept = folder / "kept.pdf";
    test::WriteBytes(kept, "old");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"profile-plot"}, 2, "应给出输出文件"},
        {{"profile-plot", "-o", (folder / "p.bmp").string()}, 1, "只能保存为.pdf、.svg或.png"},
        {{"profile-plot", "--exaggeration", "0", "-o", kept.string()}, 2, "必须是正数"},
        {{"profile-plot", "--scale", "1", "-o", kept.string()}, 1, "请加大横向比例"},
        {{"profile-plot", "--start", "5", "-o", kept.string()}, 2, "同时给出"},
    };
    // Each case must exit with its own status and put its message on standard error; the last
    // argument identifies the case on failure.
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.back() << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    EXPECT_EQ(ReadBytes(kept), "old");  // a refused plot leaves the file
}

// All three output formats are tried, and each must refuse before it replaces the file that
// already exists.
TEST(FerolinCalcProfilePlot, AnElevationBeyondTheLimitIsRefusedNamingItsLine) {
    TempFolder folder;
    TextTable table = ExampleProfileTable();
    // Row 1, column 5 of the table is set to 1e17, and the refusal must name this row as 第2行 along
    // with the ±10000 m limit.
    table.setCell(1, 5, "1e17");
    const auto file = folder / "high.ini";
    SaveTableFile(table, file);
    for (const char* name : {"kept.pdf", "kept.png", "kept.svg"}) {
        const auto kept = folder / name;
        test::WriteBytes(kept, "old");
        const Outcome o = run({"profile-plot", "--profile", file.string(), "-o", kept.string()});
        EXPECT_EQ(o.status, 1) << name << o.err;
        EXPECT_NE(o.err.find("第2行"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("超出±10000米"), std::string::npos) << o.err;
        EXPECT_EQ(ReadBytes(kept), "old");
    }
}

}  // namespace
}  // namespace ferolin
