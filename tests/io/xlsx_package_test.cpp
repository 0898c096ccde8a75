#include "io/xlsx_package.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "io/file_error.h"
#include "io/xlsx_reader.h"
#include "support/openpyxl_reader.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using Rows = std::vector<std::vector<XlsxCell>>;

ParallelXlsxWriter::RowSource fromRows(const Rows& rows) {
    return [&rows](std::size_t row, std::vector<XlsxCell>& cells) { cells = rows[row]; };
}

// The cells of rows as ReadXlsxFile gives them back: empty cells left out, row and column from 1.
std::vector<XlsxPlacedCell> placed(const Rows& rows) {
    std::vector<XlsxPlacedCell> cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].kind != XlsxCell::Kind::Empty) {
                cells.push_back({static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]});
            }
        }
    }
    return cells;
}

// The package as zip tools and openpyxl see it: "ok" from the archive test, then each sheet's title, its
// number of rows and its values (of a longer sheet only the last row's).
std::optional<std::string> CheckWithPython(const std::filesystem::path& file) {
    if (!test::OpenpyxlAvailable()) return std::nullopt;
    return test::RunPythonChecker(
        "import sys, zipfile, openpyxl\n"
        "f = sys.argv[1]\n"
        "print('ok' if zipfile.ZipFile(f).testzip() is None else 'bad')\n"
        "wb = openpyxl.load_workbook(f, read_only=True)\n"
        "for ws in wb.worksheets:\n"
        "    rows = [[c.value for c in r] for r in ws.iter_rows()]\n"
        "    print(ws.title, len(rows), repr(rows if len(rows) <= 3 else rows[-1]))\n",
        file, "python could not read the file:");
}

// Every kind of cell comes back as it was written: numbers to the last bit, texts with Chinese, the
// characters XML reserves, spaces at the ends and control characters; a byte that is not UTF-8 becomes
// U+FFFD.
TEST(ParallelXlsxWriter, WritesEveryValueSoThatItReadsBackTheSame) {
    test::TempFolder folder;
    const auto file = folder / "values.xlsx";
    const Rows rows = {
        {XlsxCell::Plain("点名"), XlsxCell::Plain("a & b < c > d \" e ' f"), {}, XlsxCell::Plain(" 两端空格 ")},
        {XlsxCell::Numeric(0.1), XlsxCell::Numeric(404466.11701234567), XlsxCell::Numeric(1e-7),
         XlsxCell::Numeric(-2.5e300), XlsxCell::Numeric(5e-324), XlsxCell::Numeric(3497617.0000000005)},
        {XlsxCell::Plain("bell\x07tab\tline\nreturn\r"), XlsxCell::Truth(true), XlsxCell::Truth(false),
         XlsxCell::FormulaWithText(R"(="K"&TEXT(INT(A2/1000),"@"))", "K0"), XlsxCell::FormulaWithNumber("=A2*2", 0.2)},
    };
    {
        ParallelXlsxWriter writer(file);
        writer.addSheet("断面<1>&", rows.size(), fromRows(rows));
        const Rows other = {{XlsxCell::Plain("bad \xFF\xC0 bytes \xED\xA0\x80!")}};
        writer.addSheet("second", other.size(), fromRows(other));
        writer.commit();
    }
    const XlsxContent read = ReadXlsxFile(file);
    EXPECT_EQ(read.sheetName, "断面<1>&");
    EXPECT_EQ(read.sheetCount, 2);
    const std::vector<XlsxPlacedCell> expected = placed(rows);
    ASSERT_EQ(read.cells.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const XlsxPlacedCell& got = read.cells[i];
        const XlsxPlacedCell& want = expected[i];
        EXPECT_EQ(got.row, want.row);
        EXPECT_EQ(got.column, want.column);
        EXPECT_EQ(got.cell.kind, want.cell.kind) << got.row << "," << got.column;
        EXPECT_EQ(std::memcmp(&got.cell.number, &want.cell.number, sizeof(double)), 0)
            << got.row << "," << got.column << ": " << got.cell.number << " for " << want.cell.number;
        EXPECT_EQ(got.cell.text, want.cell.text);
        EXPECT_EQ(got.cell.cachedText, want.cell.cachedText);
    }
    const auto python = CheckWithPython(file);
    if (!python) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed: the file was not checked";
    // openpyxl leaves a control character in the form the file holds it (as it does for Office's files).
    EXPECT_EQ(*python,
              "ok\n"
              "断面<1>& 3 [['点名', 'a & b < c > d \" e \\' f', None, ' 两端空格 '], "
              "[0.1, 404466.1170123457, 1e-07, -2.5e+300, 5e-324, 3497617.0000000005], "
              "['bell_x0007_tab\\tline\\nreturn_x000D_', True, False, '=\"K\"&TEXT(INT(A2/1000),\"@\")', '=A2*2']]\n"
              "second 1 [['bad \uFFFD\uFFFD bytes \uFFFD\uFFFD\uFFFD!']]\n");
}

// A sheet far longer than a piece is written in many pieces that join into one stream; the small sheets
// around it keep their order.
TEST(ParallelXlsxWriter, WritesALongSheetInPiecesAmongSmallOnes) {
    test::TempFolder folder;
    const auto file = folder / "long.xlsx";
    constexpr std::size_t kRows = 200000;
    const auto value = [](std::size_t r) { return static_cast<double>(r) * 0.1 + 1e-9; };
    {
        ParallelXlsxWriter writer(file);
        writer.addSheet("long", kRows, [&](std::size_t r, std::vector<XlsxCell>& cells) {
            cells = {XlsxCell::Numeric(value(r)), XlsxCell::Plain("P" + std::to_string(r))};
        });
        for (int s = 1; s <= 20; ++s) {
            writer.addSheet("s" + std::to_string(s), static_cast<std::size_t>(s),
                            [s](std::size_t r, std::vector<XlsxCell>& cells) {
                                cells = {XlsxCell::Numeric(s * 1000.0 + static_cast<double>(r))};
                            });
        }
        writer.addSheet("empty", 0, [](std::size_t, std::vector<XlsxCell>&) {});
        writer.commit();
    }
    const XlsxContent read = ReadXlsxFile(file);
    ASSERT_EQ(read.cells.size(), 2 * kRows);
    EXPECT_EQ(read.sheetCount, 22);
    std::size_t wrong = 0;
    for (std::size_t r = 0; r < kRows; ++r) {
        const XlsxCell& n = read.cells[2 * r].cell;
        const XlsxCell& t = read.cells[2 * r + 1].cell;
        if (read.cells[2 * r].row != static_cast<int>(r + 1) || n.number != value(r) ||
            t.text != "P" + std::to_string(r)) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u);
    const bool unzip = std::system("command -v unzip >/dev/null 2>&1") == 0;
    if (unzip) {
        EXPECT_EQ(std::system(("unzip -tq '" + file.string() + "' >/dev/null").c_str()), 0);
    }
    const auto python = CheckWithPython(file);
    if (!python) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed: the file was not checked";
    std::string expected = "ok\nlong 200000 [19999.900000001002, 'P199999']\n";
    for (int s = 1; s <= 20; ++s) {
        std::string rows;
        for (int r = 0; r < s; ++r) rows += (r > 0 ? ", [" : "[") + std::to_string(s * 1000 + r) + "]";
        expected += "s" + std::to_string(s) + " " + std::to_string(s) + " " +
                    (s <= 3 ? "[" + rows + "]" : "[" + std::to_string(s * 1000 + s - 1) + "]") + "\n";
    }
    expected += "empty 0 []\n";
    EXPECT_EQ(*python, expected);
    if (!unzip)
        GTEST_SKIP() << "unzip is not installed (scripts/install-deps --tests installs it): the file was not tested";
}

// What the end of a zip says about its entries: the count in the end record, and the ZIP64 end record's
// count when a ZIP64 locator stands before the end record (an archive without a comment).
struct ZipEnd {
    std::uint32_t count = 0;
    std::optional<std::uint64_t> zip64Count;
};

ZipEnd ReadZipEnd(const std::string& bytes) {
    const auto u = [&](std::size_t at, int size) {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
        return value;
    };
    ZipEnd end;
    const std::size_t record = bytes.size() - 22;
    EXPECT_EQ(u(record, 4), 0x06054b50u);
    EXPECT_EQ(u(record + 8, 2), u(record + 10, 2));
    end.count = static_cast<std::uint32_t>(u(record + 10, 2));
    if (record >= 20 && u(record - 20, 4) == 0x07064b50u) {
        const std::size_t zip64 = static_cast<std::size_t>(u(record - 20 + 8, 8));
        EXPECT_EQ(u(zip64, 4), 0x06064b50u);
        end.zip64Count = u(zip64 + 32, 8);
    }
    return end;
}

// The plain end record counts entries in 16 bits, and 0xFFFF there means "see the ZIP64 end record": up to
// 65,534 entries the plain record is enough, from 65,535 on the ZIP64 records must be there. (A package holds
// five parts besides its sheets.)
TEST(ParallelXlsxWriter, WritesTheZip64EndRecordsFromTheCountThePlainOneCannotHold) {
    struct Case {
        int sheets;
        std::uint32_t plainCount;
        bool zip64;
        bool testEveryEntry;
    };
    const Case cases[] = {
        {65534 - 5, 65534, false, false},
        {65535 - 5, 0xFFFF, true, false},
        {66000, 0xFFFF, true, true},
    };
    const bool unzip = std::system("command -v unzip >/dev/null 2>&1") == 0;
    const bool python3 = std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sheets + 5) + " entries");
        test::TempFolder folder;
        const auto file = folder / "many.xlsx";
        {
            ParallelXlsxWriter writer(file);
            for (int s = 1; s <= c.sheets; ++s) {
                writer.addSheet(std::to_string(s), 1,
                                [s](std::size_t, std::vector<XlsxCell>& cells) { cells = {XlsxCell::Numeric(s)}; });
            }
            writer.commit();
        }
        const ZipEnd end = ReadZipEnd(test::ReadBytes(file));
        EXPECT_EQ(end.count, c.plainCount);
        EXPECT_EQ(end.zip64Count.has_value(), c.zip64);
        if (end.zip64Count) {
            EXPECT_EQ(*end.zip64Count, static_cast<std::uint64_t>(c.sheets + 5));
        }
        const XlsxContent read = ReadXlsxFile(file);
        EXPECT_EQ(read.sheetCount, c.sheets);
        ASSERT_EQ(read.cells.size(), 1u);
        EXPECT_EQ(read.cells[0].cell.number, 1);
        // Outside readers: unzip's test of every entry, and Python's zipfile.
        if (unzip) {
            EXPECT_EQ(std::system(("unzip -tqq '" + file.string() + "'").c_str()), 0);
        }
        if (!python3) continue;
        // (Python's test of every entry repeats unzip's, at several times its cost: once is enough.)
        const auto python = test::RunPythonChecker(
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "names = z.namelist()\n"
            "print(len(names), " +
                std::string(c.testEveryEntry ? "z.testzip()" : "None") +
                ", z.read(names[-1]).decode().endswith("
                "'<v>" +
                std::to_string(c.sheets) + "</v></c></row></sheetData></worksheet>'))\n",
            file, "python could not read the file:");
        ASSERT_TRUE(python);
        EXPECT_EQ(*python, std::to_string(c.sheets + 5) + " None True\n");
    }
    if (!unzip || !python3) {
        GTEST_SKIP() << "unzip or /usr/bin/python3 is not installed (scripts/install-deps --tests installs them): "
                        "the files were not checked by them";
    }
}

// Runs `save` in a child process whose files may not grow past 64 KB (a full disk, as far as the writer
// can tell); whether it threw FileError.
bool FailsOnAFullDisk(const std::function<void()>& save) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            save();
        } catch (const FileError&) {
            ::_exit(0);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A save that fails anywhere leaves the folder as it was: the old file with its bytes, nothing beside it.
TEST(ParallelXlsxWriter, AFailedSaveKeepsTheOldFile) {
    const auto listing = [](const test::TempFolder& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    const auto longSheet = [](const std::filesystem::path& file) {
        ParallelXlsxWriter writer(file);
        writer.addSheet("a", 100000, [](std::size_t r, std::vector<XlsxCell>& cells) {
            cells = {XlsxCell::Numeric(static_cast<double>(r) / 7), XlsxCell::Plain(std::to_string(r * r))};
        });
        writer.commit();
    };
    struct Case {
        const char* what;
        std::function<bool(const std::filesystem::path&)> fails;
    };
    const Case cases[] = {
        {"a cell too long",
         [](const std::filesystem::path& file) {
             ParallelXlsxWriter writer(file);
             writer.addSheet("a", 50000, [](std::size_t r, std::vector<XlsxCell>& cells) {
                 cells = {XlsxCell::Plain(std::string(r == 40000 ? 40000 : 10, 'x'))};
             });
             try {
                 writer.commit();
             } catch (const FileError&) {
                 return true;
             }
             return false;
         }},
        {"a row that cannot be made",
         [](const std::filesystem::path& file) {
             ParallelXlsxWriter writer(file);
             writer.addSheet("a", 30000, [](std::size_t r, std::vector<XlsxCell>& cells) {
                 if (r == 20000) throw FileError("no row");
                 cells = {XlsxCell::Numeric(1)};
             });
             try {
                 writer.commit();
             } catch (const FileError&) {
                 return true;
             }
             return false;
         }},
        {"a full disk", [&](const std::filesystem::path& file) { return FailsOnAFullDisk([&] { longSheet(file); }); }},
        {"a folder that does not exist",
         [&](const std::filesystem::path& file) {
             try {
                 longSheet(file.parent_path() / "no" / "such.xlsx");
             } catch (const FileError&) {
                 return true;
             }
             return false;
         }},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const auto file = folder / "old.xlsx";
        test::WriteBytes(file, "old");
        EXPECT_TRUE(c.fails(file)) << c.what;
        EXPECT_EQ(test::ReadBytes(file), "old") << c.what;
        EXPECT_EQ(listing(folder), std::set<std::string>{"old.xlsx"}) << c.what;
    }
}

// A FIFO is written into, not replaced: its reader gets the whole package.
TEST(ParallelXlsxWriter, WritesIntoAFifo) {
    test::TempFolder folder;
    const auto fifo = folder / "pipe.xlsx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = test::ReadBytes(fifo); });
    bool saved = false;
    try {
        ParallelXlsxWriter writer(fifo);
        writer.addSheet("a", 20000, [](std::size_t r, std::vector<XlsxCell>& cells) {
            cells = {XlsxCell::Numeric(static_cast<double>(r))};
        });
        writer.commit();
        saved = true;
    } catch (const FileError& e) {
        ADD_FAILURE() << e.what();
        const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // the reader would wait forever
        if (release >= 0) ::close(release);
    }
    reader.join();
    ASSERT_TRUE(saved);
    const auto copy = folder / "copy.xlsx";
    test::WriteBytes(copy, received);
    const XlsxContent read = ReadXlsxFile(copy);
    ASSERT_EQ(read.cells.size(), 20000u);
    EXPECT_EQ(read.cells.back().cell.number, 19999);
}

TEST(ParallelXlsxWriter, RefusesBadSheetNamesAndTooManyRows) {
    test::TempFolder folder;
    ParallelXlsxWriter writer(folder / "x.xlsx");
    const auto none = [](std::size_t, std::vector<XlsxCell>&) {};
    writer.addSheet("Sheet", 1, none);
    for (const std::string& name : std::vector<std::string>{"sheet", "", "a/b", "'a", std::string(32, 'x')}) {
        EXPECT_THROW(writer.addSheet(name, 1, none), FileError) << name;
    }
    EXPECT_THROW(writer.addSheet("big", 1048577, none), FileError);
    writer.addSheet(std::string(31, 'x'), 1048576, none);
}

}  // namespace
}  // namespace ferolin
