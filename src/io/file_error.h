#pragma once

#include <string>

#include "core/errors.h"

namespace ferolin {

// A file that could not be read, written or understood. what() is a complete Chinese message for the
// user that names the file and the reason, e.g. "无法打开文件“a.txt”：文件或文件夹不存在".
class FileError : public Error {
public:
    using Error::Error;
};

// A short Chinese description of a system error number (errno) for FileError messages; the system's
// own text for the rare ones.
[[nodiscard]] std::string SystemErrorText(int error);

// The file's name as the user gave it, in Chinese quotation marks: “path”.
[[nodiscard]] std::string QuotedFileName(const std::string& path);

}  // namespace ferolin
