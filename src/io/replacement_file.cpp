#include "io/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string_view>

#include "io/file_error.h"

namespace ferolin {
namespace {

// The temporary files of the saves in progress, for the signal handler: a fixed table that the handler
// can read without allocating. A slot is Free, being Filled by a constructor, or Ready with a path.
enum SlotState : int { kFree, kFilling, kReady };
struct PendingSlot {
    std::atomic<int> state{kFree};
    std::array<char, 4096> path{};
};
std::array<PendingSlot, 32> pending;

struct sigaction previousTerm {};
struct sigaction previousInt {};

// SIGTERM or SIGINT during a save: remove the temporary files (only what is async-signal-safe), then
// let the signal do what it did before (by default: end the process).
void removePendingAndRaise(int signal) {
    for (auto& slot : pending) {
        if (slot.state.load() == kReady) ::unlink(slot.path.data());
    }
    const struct sigaction& previous = signal == SIGTERM ? previousTerm : previousInt;
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && (previous.sa_flags & SA_SIGINFO) == 0) {
        previous.sa_handler(signal);
        return;
    }
    ::sigaction(signal, &previous, nullptr);
    ::raise(signal);
}

// Installed once, on the first save; a signal the process ignores stays ignored.
void installSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : {SIGTERM, SIGINT}) {
            struct sigaction& previous = signal == SIGTERM ? previousTerm : previousInt;
            if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = removePendingAndRaise;
            ::sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// Records a temporary file for the handler; -1 when the table is full (the file is then only removed
// by the destructor, as before).
int remember(const std::filesystem::path& temporary) {
    const std::string& text = temporary.native();
    if (text.size() >= PendingSlot{}.path.size()) return -1;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        int expected = kFree;
        if (pending[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(pending[i].path.data(), text.c_str(), text.size() + 1);
            pending[i].state.store(kReady);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void forget(int slot) {
    if (slot >= 0) pending[static_cast<std::size_t>(slot)].state.store(kFree);
}

// The file a save into `target` must replace: a symbolic link is followed to the file it names (that
// file is written, never the link replaced), also when that file does not exist yet. Throws FileError
// for a loop of links.
std::filesystem::path followLinks(const std::filesystem::path& target, const std::string& name) {
    std::filesystem::path path = target;
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
        if (hops >= 40) throw FileError("无法保存文件" + name + "：符号链接的层数过多（链接指向自身）");
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) throw FileError("无法保存文件" + name + "：" + SystemErrorText(error.value()));
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

}  // namespace

namespace {

// The most entries of a folder looked through for temporary files left behind: a save into a folder of
// a million files does not wait for all of them.
constexpr int kMostEntriesLookedAt = 10000;

// Removes the temporary files that saves into `folder` left when their process was killed outright
// (SIGKILL, a power cut): ".ferolin-PID-N.tmp" whose process no longer runs. A file whose process runs
// (or whose number a process of someone else now has) stays. Never throws.
void removeLeftTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
    if (error) return;
    int looked = 0;
    for (const std::filesystem::directory_entry& entry : entries) {
        if (++looked > kMostEntriesLookedAt) break;
        const std::string name = entry.path().filename().string();
        constexpr std::string_view kPrefix = ".ferolin-";
        if (!name.starts_with(kPrefix) || !name.ends_with(".tmp")) continue;
        const std::size_t dash = name.find('-', kPrefix.size());
        if (dash == std::string::npos || dash == kPrefix.size() || dash - kPrefix.size() > 9) continue;
        long pid = 0;
        bool digits = true;
        for (std::size_t i = kPrefix.size(); i < dash; ++i) {
            digits = digits && name[i] >= '0' && name[i] <= '9';
            pid = pid * 10 + (name[i] - '0');
        }
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat file {};
        if (::lstat(entry.path().c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid()) continue;
        ::unlink(entry.path().c_str());
    }
}

// Creates a temporary file in `folder`; returns its descriptor, or -1 with errno set.
int createTemporary(const std::filesystem::path& folder, std::filesystem::path& temporary) {
    // A short name of its own, not the target's name with a suffix: a name near the file system's limit
    // (about 80 Chinese characters) must still be saved.
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / (".ferolin-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    return fd;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target)
    : name_(QuotedFileName(target.string())), target_(target) {
    if (target.empty()) throw FileError("无法保存文件：没有给出文件名");
    target_ = followLinks(target, name_);
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(EISDIR));
    }
    // The rename would replace a file that may not be written; refuse as writing it in place would.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(errno));
    }
    installSignalHandlers();
    if (exists && !S_ISREG(existing.st_mode)) {
        // A FIFO, a device or a socket is written into as a shell's redirection would (a FIFO waits for
        // its reader), never replaced. Writers that need a file by name (and may seek in it) get a
        // temporary one in the system's temporary folder, copied into the target by commit().
        for (;;) {
            through_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (through_ >= 0 || errno != EINTR) break;
        }
        if (through_ < 0) throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(errno));
        std::error_code ignored;
        fd_ = createTemporary(std::filesystem::temp_directory_path(ignored), temporary_);
        if (fd_ < 0) {
            const int error = errno;
            ::close(through_);
            through_ = -1;
            throw FileError("无法保存文件" + name_ + "：无法创建临时文件（" + SystemErrorText(error) + "）");
        }
        slot_ = remember(temporary_);
        return;
    }
    const std::filesystem::path folder = target_.parent_path();
    removeLeftTemporaries(folder);
    fd_ = createTemporary(folder, temporary_);
    if (fd_ < 0) {
        const int error = errno;
        // The new text goes into a temporary file beside the target first, so the folder itself must be
        // writable even when the file is: say so rather than blame the file.
        if (error == EACCES || error == EPERM || error == EROFS) {
            throw FileError("无法保存文件" + name_ + "：文件夹" +
                            QuotedFileName(folder.empty() ? "." : folder.string()) + "不允许写入（" +
                            SystemErrorText(error) + "），请保存到其他文件夹");
        }
        throw FileError("无法保存文件" + name_ + "：" + SystemErrorText(error));
    }
    slot_ = remember(temporary_);
    if (exists) (void)::fchmod(fd_, existing.st_mode & 07777);
}

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0) ::close(fd_);
    if (through_ >= 0) ::close(through_);
    if (!committed_) ::unlink(temporary_.c_str());
    forget(slot_);
}

namespace {

// Writes all of `bytes` to `fd`; false with errno set when that fails.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void ReplacementFile::write(std::string_view bytes) {
    // Into a FIFO or a device the bytes go at once, so a reader gets them as they are written.
    if (!writeAll(through_ >= 0 ? through_ : fd_, bytes)) {
        throw FileError("无法写入文件" + name_ + "：" + SystemErrorText(errno));
    }
}

void ReplacementFile::commit() {
    if (through_ >= 0) {
        commitThrough();
        return;
    }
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
    forget(slot_);
    slot_ = -1;
}

void ReplacementFile::commitThrough() {
    // What writers put into the temporary file by name follows what write() sent straight through.
    const int temporary = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (temporary < 0) throw FileError("无法写入文件" + name_ + "：" + SystemErrorText(errno));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(temporary, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !writeAll(through_, std::string_view(buffer, static_cast<std::size_t>(n))))) {
            const int error = errno;
            ::close(temporary);
            throw FileError("无法写入文件" + name_ + "：" + SystemErrorText(error));
        }
        if (n == 0) break;
    }
    ::close(temporary);
    const int fd = through_;
    through_ = -1;
    if (::close(fd) != 0) throw FileError("无法写入文件" + name_ + "：" + SystemErrorText(errno));
    ::unlink(temporary_.c_str());
    committed_ = true;
    forget(slot_);
    slot_ = -1;
}

}  // namespace ferolin
