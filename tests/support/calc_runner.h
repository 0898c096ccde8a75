#pragma once

// ferolin-calc run in process, and its CSV output split into cells, for the command tests.

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace ferolin::test {

struct CalcOutput {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs ferolin-calc with the arguments (without the program name), `input` as its standard input.
inline CalcOutput Calc(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    CalcOutput r;
    r.status = cli::RunFerolinCalc(args, {in, out, err});
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Rows of simple CSV (no quoted commas), the header first; a byte-order mark and CR are dropped.
inline std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        auto& row = rows.emplace_back();
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, ',');) row.push_back(f);
        if (!line.empty() && line.back() == ',') row.push_back("");
    }
    return rows;
}

}  // namespace ferolin::test
