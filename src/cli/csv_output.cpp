#include "cli/csv_output.h"

namespace ferolin::cli {

void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line.push_back(',');
        const std::string& f = fields[i];
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            line.append(f);
            continue;
        }
        line.push_back('"');
        for (const char c : f) {
            if (c == '"') line.push_back('"');
            line.push_back(c);
        }
        line.push_back('"');
    }
    line.push_back('\n');
    out << line;
}

}  // namespace ferolin::cli
