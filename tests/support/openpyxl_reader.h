#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "support/python_checker.h"

namespace ferolin::test {

// Whether the independent checker (/usr/bin/python3 with openpyxl) is installed.
inline bool OpenpyxlAvailable() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

// Every non-empty cell of the first worksheet, read by openpyxl, one line each:
// "A1|n|0" (number), "B1|s|text" (text), "J2|f|=formula|cached" (formula and its cached value, read
// a second time with data_only). No result when the checker is missing; when it fails, a text that
// says so (which no expected dump matches).
inline std::optional<std::string> DumpXlsxWithOpenpyxl(const std::filesystem::path& file) {
    if (!OpenpyxlAvailable()) return std::nullopt;
    const std::string script =
        "import sys, openpyxl\n"
        "f = sys.argv[1]\n"
        "ws = openpyxl.load_workbook(f).worksheets[0]\n"
        "cached = openpyxl.load_workbook(f, data_only=True).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        v = c.value\n"
        "        if v is None: continue\n"
        "        if c.data_type == 'f':\n"
        "            print(f'{c.coordinate}|f|{v}|{cached[c.coordinate].value}')\n"
        "        elif c.data_type == 'n':\n"
        "            print(f'{c.coordinate}|n|{v!r}')\n"
        "        else:\n"
        "            print(f'{c.coordinate}|s|{v}')\n";
    return RunPythonChecker(script, file, "openpyxl could not read the file:");
}

// Every sheet of a workbook as openpyxl reads it: "[name]" and then each cell that holds something as
// "A1|value|number format", a formula with its cached value ("B1|=A1*2|4.0|0.000").
inline std::optional<std::string> DumpSheetsWithOpenpyxl(const std::filesystem::path& file) {
    if (!OpenpyxlAvailable()) return std::nullopt;
    const std::string script =
        "import sys, openpyxl\n"
        "f = sys.argv[1]\n"
        "wb = openpyxl.load_workbook(f); cached = openpyxl.load_workbook(f, data_only=True)\n"
        "for ws in wb.worksheets:\n"
        "    print(f'[{ws.title}]')\n"
        "    for row in ws.iter_rows():\n"
        "        for c in row:\n"
        "            if c.value is None: continue\n"
        "            v = c.value if c.data_type != 'f' else f'{c.value}|{cached[ws.title][c.coordinate].value!r}'\n"
        "            print(f'{c.coordinate}|{v}|{c.number_format}')\n";
    return RunPythonChecker(script, file, "openpyxl could not read the file:");
}

}  // namespace ferolin::test
