#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace ferolin::test {

// Whether the independent checker (/usr/bin/python3 with openpyxl) is installed.
inline bool OpenpyxlAvailable() {
    return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0;
}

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
    const std::filesystem::path scriptFile = file.string() + ".dump.py";
    if (FILE* out = std::fopen(scriptFile.c_str(), "w")) {
        std::fputs(script.c_str(), out);
        std::fclose(out);
    } else {
        return "cannot write the checker script";
    }
    const std::string command = "/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    const int status = ::pclose(pipe);
    std::filesystem::remove(scriptFile);
    if (status != 0) return "openpyxl could not read the file (status " + std::to_string(status) + ")";
    return output;
}

}  // namespace ferolin::test
