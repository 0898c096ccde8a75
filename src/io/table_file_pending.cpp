/*
 * Defines LoadTableFile and SaveTableFile so that each throws FileError at once, touching neither
 * the table nor the disk.
 */
#include "io/table_file.h"

#include "io/file_error.h"

namespace ferolin {

void LoadTableFile(TextTable&, const std::filesystem::path&) {
    throw FileError("表格文件的读写尚未接入");
}

void SaveTableFile(const TextTable&, const std::filesystem::path&) {
    throw FileError("表格文件的读写尚未接入");
}

}  // namespace ferolin
