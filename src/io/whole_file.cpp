/*
 * Reads a whole file into a string with POSIX calls. It refuses a folder, and a regular file whose
 * size is over the limit, before reading anything. A regular file is read straight into a string
 * sized from fstat. Any remainder, or a whole pipe or device, then drains through a 64 KiB buffer,
 * with the limit checked as the string grows. FileDescriptor closes the descriptor on every exit,
 * thrown ones included.
 */
#include "io/whole_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "io/file_error.h"

namespace ferolin {
namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        // A failed open leaves a negative value, which is not closed.
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string_view tooLarge) {
    const std::string name = QuotedFileName(file.string());
    const std::string tooLargeMessage = "无法打开文件" + name + "：" + std::string(tooLarge);
    // O_CLOEXEC keeps the descriptor from passing to programs started by exec.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw FileError("无法打开文件" + name + "：" + SystemErrorText(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError("无法读取文件" + name + "：" + SystemErrorText(errno));
    if (S_ISDIR(info.st_mode)) throw FileError("无法打开文件" + name + "：" + SystemErrorText(EISDIR));
    // Only a regular file has a size to check in advance; other files are checked while the
    // buffered loop reads them.
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        throw FileError(tooLargeMessage);
    }
    std::string bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        // A regular file is read straight into its place, not through a buffer.
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        // Advised before resize writes into the block, while it is still untouched.
        AdviseLargePages(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            // A read interrupted by a signal (EINTR) is retried. A zero return ends the loop early
            // when the file holds fewer bytes than fstat reported.
            const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw FileError("无法读取文件" + name + "：" + SystemErrorText(errno));
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled);
        if (filled < static_cast<std::size_t>(info.st_size)) return bytes;  // it shrank while being read
    }
    // A pipe or device, or a file that grew since its size was taken, gives the rest here.
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("无法读取文件" + name + "：" + SystemErrorText(errno));
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // A pipe or device gives no size in advance.
        if (bytes.size() > maxBytes) throw FileError(tooLargeMessage);
    }
    return bytes;
}

void AdviseLargePages(const void* data, std::size_t bytes) noexcept {
    // Large pages of 2 MiB. A block under 8 MiB is left alone.
    constexpr std::uintptr_t kLargePage = 2u << 20;
    if (bytes < 4 * kLargePage) return;
    // Begin is rounded up and end rounded down to 2 MiB, so only whole large pages inside the
    // block are advised. For example, 10 MiB at 0x1001000 gives 0x1200000 to 0x1A00000, which is 8
    // MiB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLargePage - 1);
    // The result is ignored: a refusal changes nothing.
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace ferolin
