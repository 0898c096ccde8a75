// The LandXML reader on arbitrary bytes: the alignment list and every alignment's import give tables
// or a FileError, never a crash; an imported table always parses as an element table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/alignment/element_table.h"
#include "core/errors.h"
#include "io/file_error.h"
#include "io/landxml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto list = ferolin::ListLandXmlAlignmentsIn(bytes, "fuzz.xml");
        // A few alignments are enough to reach every path; the reader bounds each one's work.
        for (std::size_t i = 0; i < list.size() && i < 4; ++i) {
            try {
                const ferolin::LandXmlImport imported = ferolin::ImportLandXmlFrom(bytes, list[i].name, "fuzz.xml");
                try {
                    (void)ferolin::ReadElements(imported.elements);
                } catch (const ferolin::Error&) {
                    std::abort();  // the reader hands out only tables the program can read
                }
            } catch (const ferolin::FileError&) {}
        }
    } catch (const ferolin::FileError&) {}
    return 0;
}
