// LoadTableFile on arbitrary bytes: a failed load leaves the table untouched; a successful one saved and
// loaded again gives the same table (or the save refuses a cell it cannot store, naming it). The format
// writes an empty cell as an empty field, which reads back as one blank: the two count as the same.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/alignment/example_alignment.h"
#include "io/file_error.h"
#include "io/table_file.h"

namespace {

std::filesystem::path workFolder() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("ferolin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// The table with every empty cell written as the one blank an empty field reads as.
ferolin::TextTable withBlanks(ferolin::TextTable t) {
    for (int r = 0; r < t.rowCount(); ++r) {
        for (int c = 0; c < t.columnCount(); ++c) {
            if (t.cell(r, c).empty()) t.setCell(r, c, " ");
        }
    }
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path in = workFolder() / "in.csv";
    {
        std::ofstream out(in, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const ferolin::TextTable example = ferolin::ExampleElementTable();
    ferolin::TextTable table = example;
    try {
        ferolin::LoadTableFile(table, in);
    } catch (const ferolin::FileError&) {
        if (table != example) std::abort();  // a failed load changed the table
        return 0;
    }
    const std::filesystem::path again = workFolder() / "again.csv";
    try {
        ferolin::SaveTableFile(table, again);
    } catch (const ferolin::FileError&) {
        return 0;  // a cell the file format cannot hold (a line break, a NUL, no GBK form): refused
    }
    ferolin::TextTable reread = example;
    ferolin::LoadTableFile(reread, again);
    if (withBlanks(reread) != withBlanks(table)) std::abort();
    return 0;
}
