/*
 * Reads a CSV file whole under a size limit, decodes it as UTF-8 or GBK and splits it on commas;
 * writes through a replacement file committed only after both writes.
 */
#include "io/csv_file.h"

#include <string>

#include "io/file_error.h"
#include "io/gbk.h"
#include "io/replacement_file.h"
#include "io/whole_file.h"

namespace ferolin {

namespace {
// 512 × 1024 × 1024 = 536,870,912 bytes, the limit the error message calls 512 MB.
constexpr std::size_t kMaxCsvBytes = 512u * 1024u * 1024u;
}

CellBlock ReadCsvFile(const std::filesystem::path& file) {
    const std::string bytes = ReadWholeFile(file, kMaxCsvBytes, "文件太大（超过512 MB）");
    const auto decoded = DecodeFileText(bytes);
    if (!decoded) {
        throw FileError("无法打开文件" + QuotedFileName(file.string()) + "：文件既不是UTF-8也不是GBK编码的文本");
    }
    return ParseSeparated(decoded->text, ',');
}

void WriteCsvFile(const std::filesystem::path& file, const CellBlock& rows) {
    ReplacementFile replacement(file);
    replacement.write("\xEF\xBB\xBF");
    replacement.write(SeparatedText(rows, ',', "\r\n"));
    // If either write throws, this commit is never reached.
    replacement.commit();
}

}  // namespace ferolin
