// The .xlsx reader on arbitrary bytes (written to a file, as a workbook comes): every sheet's cells or a
// FileError, never a crash, and no cell off the sheet.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "io/file_error.h"
#include "io/xlsx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ferolin-fuzz-" + std::to_string(::getpid()) + ".xlsx");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        int sheets = 0;
        ferolin::ReadXlsxSheets(file, {[&](int index, const std::string&) {
                                           if (index != sheets++) std::abort();
                                           return true;
                                       },
                                       [&](int index, ferolin::XlsxPlacedCell& c) {
                                           if (index != sheets - 1) std::abort();
                                           if (c.row < 1 || c.column < 1 || c.row > 1048576 || c.column > 16384)
                                               std::abort();
                                       }});
    } catch (const ferolin::FileError&) {}
    return 0;
}
