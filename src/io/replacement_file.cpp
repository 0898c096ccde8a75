#include "io/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "io/file_error.h"

namespace ferolin {

ReplacementFile::ReplacementFile(const std::filesystem::path& target)
    : name_(QuotedFileName(target.string())), target_(target) {
    if (target.empty()) throw FileError("无法保存文件：没有给出文件名");
    // Saving through a link updates the file it points to instead of replacing the link.
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        const auto resolved = std::filesystem::weakly_canonical(target, error);
        if (!error) target_ = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(EISDIR));
    }
    // The rename would replace a file that may not be written; refuse as writing it in place would.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(errno));
    }
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = folder / ("." + target_.filename().string() + "." + std::to_string(::getpid()) + "." +
                               std::to_string(counter++) + ".tmp");
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int error = errno;
        // The new text goes into a temporary file beside the target first, so the folder itself must be
        // writable even when the file is: say so rather than blame the file.
        if (error == EACCES || error == EPERM || error == EROFS) {
            throw FileError("无法保存文件" + name_ + "：文件夹" + QuotedFileName(folder.empty() ? "." : folder.string()) +
                            "不允许写入（" + SystemErrorText(error) + "），请保存到其他文件夹");
        }
        throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(error));
    }
    if (exists) (void)::fchmod(fd_, existing.st_mode & 07777);
}

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
}

void ReplacementFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError("无法写入文件" + name_ + "：" + SystemErrorText(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ReplacementFile::commit() {
    // Writers that opened the temporary file by name have written through their own descriptor; its
    // data is on the same inode, so syncing ours covers it.
    if (::fsync(fd_) != 0) throw FileError("无法写入文件" + name_ + "：" + SystemErrorText(errno));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError("无法写入文件" + name_ + "：" + SystemErrorText(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(errno));
    }
    committed_ = true;
}

}  // namespace ferolin
