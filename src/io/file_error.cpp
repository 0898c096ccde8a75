/*
 * Maps errno values to short Chinese reasons for FileError messages and puts file names in Chinese
 * quotation marks.
 */
#include "io/file_error.h"

#include <cerrno>
#include <system_error>

namespace ferolin {

std::string SystemErrorText(int error) {
    switch (error) {
        case ENOENT: return "文件或文件夹不存在";
        case EACCES:
        case EPERM: return "没有访问权限";
        case EISDIR: return "这是一个文件夹，不是文件";
        case ENOTDIR: return "路径中的某一部分不是文件夹";
        case ENOSPC: return "磁盘空间不足";
        case EDQUOT: return "超出磁盘配额";
        case EROFS: return "文件系统是只读的";
        case ENAMETOOLONG: return "文件名太长";
        case EMFILE:
        case ENFILE: return "打开的文件太多";
        case EIO: return "读写设备出错";
        case EBADF: return "文件未打开或已关闭";
        case EBUSY:
        case ETXTBSY: return "文件正被占用";
        // Other errors get the system's text for the number, which need not be Chinese.
        default: return std::error_code(error, std::generic_category()).message();
    }
}

// The path is inserted as given, without escaping; an empty path gives “”.
std::string QuotedFileName(const std::string& path) { return "“" + path + "”"; }

}  // namespace ferolin
