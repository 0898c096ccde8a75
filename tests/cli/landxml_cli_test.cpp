// ferolin-calc from-landxml and to-landxml, run as the built program.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/alignment/element_table.h"
#include "core/alignment/example_alignment.h"
#include "core/profile/example_profile.h"
#include "core/profile/profile.h"
#include "io/gbk.h"
#include "io/table_file.h"
#include "support/exec_ferolin_calc.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

using Outcome = test::CalcRun;

// Starts the built program with these arguments and returns its exit status with its standard
// output and standard error, so each test checks the process as a user would see it; the tests
// expect 0 on success, 1 when the input is refused, and 2 when the arguments themselves are
// rejected.
Outcome run(const std::vector<std::string>& args) { return test::RunFerolinCalcProgram(args); }

// Round trip through both commands: example tables are saved to files, written as LandXML, then
// read back. Only the element and PVI counts are compared, so differences in cell formatting would
// not fail this test.
TEST(FerolinCalcLandXml, TablesGoOutAndComeBackThroughTheCommands) {
    TempFolder folder;
    const auto alignment = folder / "al.txt";
    const auto profile = folder / "pr.ini";
    SaveTableFile(ExampleElementTable(), alignment);
    SaveTableFile(ExampleProfileTable(), profile);
    // The output file name holds non-ASCII characters, so the commands must handle such paths both
    // when writing and when reading.
    const auto xml = folder / "线路.xml";
    const Outcome written =
        run({"to-landxml", "--alignment", alignment.string(), "--profile", profile.string(), "-o", xml.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    // The expected name matches the stem of al.txt, and the read-back below selects the alignment
    // by that same name with --name al.
    EXPECT_NE(ReadBytes(xml).find("<Alignment name=\"al\""), std::string::npos);

    const auto back = folder / "back.txt";
    const auto backProfile = folder / "back.ini";
    const Outcome read =
        run({"from-landxml", xml.string(), "--name", "al", "-o", back.string(), "--profile-out", backProfile.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    // Notes go to standard error even when the run succeeds, under the program and command prefix.
    EXPECT_NE(read.err.find("ferolin-calc from-landxml: "), std::string::npos);  // the notes
    TextTable elements(1, kElementColumns);
    LoadTableFile(elements, back);
    EXPECT_EQ(CountElements(elements), CountElements(ExampleElementTable()));
    TextTable pvis(1, kProfileColumns);
    LoadTableFile(pvis, backProfile);
    EXPECT_EQ(CountPvis(pvis), CountPvis(ExampleProfileTable()));

    // Without -o the table goes to standard output in the table-file format, as UTF-8 like every other
    // command's output there.
    const Outcome toStdout = run({"from-landxml", xml.string()});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    // The -o file is converted from GBK before comparing, so the same table is GBK on disk and
    // UTF-8 on standard output. value_or makes a file that is not GBK a plain mismatch instead of
    // a thrown exception.
    EXPECT_EQ(toStdout.out, GbkToUtf8(ReadBytes(back)).value_or("(not GBK)"));
}

// One line element whose stated length does not fit its end points must be refused by default,
// with the gap reported, and imported only with --accept-gaps.
TEST(FerolinCalcLandXml, EndsThatMissTheFilesAreImportedOnlyOnTheUsersWord) {
    TempFolder folder;
    const auto xml = folder / "gap.xml";
    // 15 m of line between points 10 m apart.
    WriteBytes(xml,
               "<LandXML><Alignments><Alignment name=\"A\"><CoordGeom><Line name=\"L1\" length=\"15\">"
               "<Start>0 0</Start><End>10 0</End></Line></CoordGeom></Alignment></Alignments></LandXML>");
    const auto table = folder / "t.txt";
    WriteBytes(table, "old");
    const Outcome refused = run({"from-landxml", xml.string(), "-o", table.string()});
    EXPECT_EQ(refused.status, 1);
    // The gap is 15 m stated minus 10 m between (0,0) and (10,0), which gives 5 m and is reported
    // as 5000 mm.
    EXPECT_NE(refused.err.find("5000 mm"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--accept-gaps"), std::string::npos) << refused.err;
    // The old contents show that a refused run leaves an existing output file untouched instead of
    // truncating it.
    EXPECT_EQ(ReadBytes(table), "old");
    const Outcome accepted = run({"from-landxml", xml.string(), "-o", table.string(), "--accept-gaps"});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    // When the gap is accepted, the note names the element, L1, whose ends miss.
    EXPECT_NE(accepted.err.find("L1"), std::string::npos) << accepted.err;
    EXPECT_NE(ReadBytes(table), "old");
}

TEST(FerolinCalcLandXml, NamesXmlCannotHoldOrATerminalWouldObeyAreNotPassedOn) {
    TempFolder folder;
    // U+FFFE and U+FFFF are not characters XML may hold, even as references.
    for (const char* bad : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
        // No GBK file holds them: the table is a UTF-8 file with its byte-order mark, as spreadsheets write.
        const auto alignment = folder / "al.csv";
        SaveTableFile(ExampleElementTable(), alignment);
        // value() throws if the saved file is not GBK, which stops this case before the text is
        // edited.
        std::string text = GbkToUtf8(ReadBytes(alignment)).value();
        const std::string note = ExampleElementTable().cell(2, 0);
        // Puts the bad character right after the first copy of cell (2,0) that comes after cell
        // (1,0), so it lands in that cell of row index 2, which the error must report as 第3行.
        text.insert(text.find(note, text.find(ExampleElementTable().cell(1, 0)) + 1) + note.size(), bad);
        WriteBytes(alignment, "\xEF\xBB\xBF" + text);
        const auto xml = folder / "out.xml";
        WriteBytes(xml, "old");
        // Only --alignment is given, so a run without a profile must still reach the name check.
        const Outcome r = run({"to-landxml", "--alignment", alignment.string(), "-o", xml.string()});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("XML"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("第3行"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(xml), "old");
    }

    // An escape character in a name reaches neither the terminal nor the table raw.
    const auto xml = folder / "esc.xml";
    WriteBytes(xml,
               "<LandXML><Alignments><Alignment name=\"A\x1B[2J\"><CoordGeom>"
               "<Line name=\"L\x1B]0;x\x07\"><Start>0 0</Start><End>100 0</End></Line>"
               "</CoordGeom></Alignment></Alignments></LandXML>");
    const Outcome r = run({"from-landxml", xml.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Neither stream may carry the escape or bell bytes raw. In the table, the Line name keeps
    // them as visible backslash text, which the next checks confirm.
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("L\\x1B]0;x\\x07"), std::string::npos) << r.out;
    // The header shows that standard output really held the table and was not left empty.
    EXPECT_NE(r.out.find("曲线说明"), std::string::npos) << r.out;  // the header, in UTF-8
}

// A profile the reader refuses: the alignment alone is written, and the refusal is among the notes;
// asked for the profile too, the command says why there is none and writes nothing.
TEST(FerolinCalcLandXml, RefusedProfileLeavesTheAlignment) {
    TempFolder folder;
    const auto xml = folder / "rail.xml";
    const auto table = folder / "t.txt";
    WriteBytes(xml,
               "<LandXML><Alignments><Alignment name=\"A\"><CoordGeom><Line><Start>0 0</Start><End>100 0</End>"
               "</Line></CoordGeom><Profile><ProfAlign><PVI>0 0</PVI><UnsymParaCurve lengthIn=\"10\" "
               "lengthOut=\"20\">50 1</UnsymParaCurve><PVI>100 0</PVI></ProfAlign></Profile></Alignment>"
               "</Alignments></LandXML>");
    // Without --profile-out, the unsupported UnsymParaCurve only drops the profile: status 0, a
    // note on standard error, and a table holding the one line element.
    Outcome r = run({"from-landxml", xml.string(), "-o", table.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("纵断面未导入"), std::string::npos) << r.err;
    TextTable elements(1, kElementColumns);
    LoadTableFile(elements, table);
    EXPECT_EQ(CountElements(elements), 1);

    WriteBytes(table, "old");
    // Once the profile is asked for, the same refusal is fatal: status 1, the error names the
    // element, and neither output is written.
    r = run({"from-landxml", xml.string(), "-o", table.string(), "--profile-out", (folder / "p").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("纵断面未能导入"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("UnsymParaCurve"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(table), "old");
    // The profile output must not be created at all, not even left empty.
    EXPECT_FALSE(std::filesystem::exists(folder / "p"));
}

TEST(FerolinCalcLandXml, FailuresWriteNothing) {
    TempFolder folder;
    const auto xml = folder / "a.xml";
    const auto table = folder / "t.txt";
    WriteBytes(table, "old");
    WriteBytes(xml,
               "<LandXML><Alignments><Alignment name=\"A\"><CoordGeom><Line><Start>0 0</Start><End>1 0</End>"
               "</Line></CoordGeom></Alignment></Alignments></LandXML>");
    // No profile in the file: nothing is written, not even the element table.
    Outcome r = run({"from-landxml", xml.string(), "-o", table.string(), "--profile-out", (folder / "p").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("没有纵断面"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(table), "old");
    EXPECT_FALSE(std::filesystem::exists(folder / "p"));

    // An alignment built only from a Chain is refused, the error names Chain, and the old table
    // remains.
    WriteBytes(xml,
               "<LandXML><Alignments><Alignment name=\"A\"><CoordGeom><Chain>1 2</Chain></CoordGeom>"
               "</Alignment></Alignments></LandXML>");
    r = run({"from-landxml", xml.string(), "-o", table.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Chain"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(table), "old");

    // Giving the input file as the output is rejected with status 2.
    r = run({"from-landxml", xml.string(), "-o", xml.string()});
    EXPECT_EQ(r.status, 2);
    // to-landxml with no arguments fails with status 2, and its message names -o.
    r = run({"to-landxml"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("-o"), std::string::npos) << r.err;
    // from-landxml without an input file is likewise rejected with status 2.
    r = run({"from-landxml"});
    EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace ferolin
