// The .xlsx reader on workbooks of many sheets (as tunnel-scan --by-name writes one per section): the
// time per sheet must stay flat as the count grows (a reader that looks each part up by walking the
// archive's directory grows with the count squared).
// Run: build/bench/cli_bench --benchmark_filter=XlsxManySheets
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/xlsx_reader.h"
#include "support/stored_zip.h"
#include "support/temp_folder.h"

namespace {

using namespace ferolin;

std::string WorkbookOfSheets(int count) {
    std::string workbook =
        R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    std::string rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::vector<test::ZipEntry> parts;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        parts.push_back({"xl/worksheets/sheet" + n + ".xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>" + n +
                                                                 "</v></c></row></sheetData></worksheet>"});
    }
    parts.push_back({"xl/workbook.xml", workbook + "</sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    return test::StoredZip(parts);
}

void XlsxManySheets(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    test::TempFolder folder;
    const auto file = folder / "sheets.xlsx";
    test::WriteBytes(file, WorkbookOfSheets(count));
    for (auto _ : state) {
        int cells = 0;
        ReadXlsxSheets(file, {[](int, const std::string&) { return true; }, [&](int, XlsxPlacedCell&) { ++cells; }});
        if (cells != count) state.SkipWithError("a sheet was not read");
    }
    state.SetComplexityN(count);
    state.counters["sheets"] = count;
}
BENCHMARK(XlsxManySheets)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
